/****************************************************************************
** Meta object code from reading C++ file 'list_handlers.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../src/list/list_handlers.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'list_handlers.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Describes the six slots of ListHandlers to Qt and turns a slot number with an array of argument
// pointers into an ordinary member call. The integer table refers to the string table by index,
// and staticMetaObject joins the two with the argument types and the dispatcher. Numbers run from
// 0 in the order of the table rows; qt_metacall gets to them by first letting QObject take off its
// own methods. Nothing is stored per object: the tables are constant and shared by all instances.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
struct qt_meta_stringdata_ListHandlers_t {
    uint offsetsAndSizes[36];
    char stringdata0[13];
    char stringdata1[11];
    char stringdata2[1];
    char stringdata3[15];
    char stringdata4[6];
    char stringdata5[7];
    char stringdata6[10];
    char stringdata7[8];
    char stringdata8[9];
    char stringdata9[5];
    char stringdata10[11];
    char stringdata11[8];
    char stringdata12[8];
    char stringdata13[4];
    char stringdata14[22];
    char stringdata15[6];
    char stringdata16[12];
    char stringdata17[12];
};
// The 36 uints take 144 bytes ahead of the characters, so "keyDown", at 96 among them, gets the
// stored offset 240.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_ListHandlers_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_ListHandlers_t qt_meta_stringdata_ListHandlers = {
    {
        QT_MOC_LITERAL(0, 12),  // "ListHandlers"
        QT_MOC_LITERAL(13, 10),  // "addClicked"
        QT_MOC_LITERAL(24, 0),  // ""
        QT_MOC_LITERAL(25, 14),  // "afterLabelEdit"
        QT_MOC_LITERAL(40, 5),  // "bool&"
        QT_MOC_LITERAL(46, 6),  // "cancel"
        QT_MOC_LITERAL(53, 9),  // "newString"
        QT_MOC_LITERAL(63, 7),  // "dropped"
        QT_MOC_LITERAL(71, 8),  // "DropData"
        QT_MOC_LITERAL(80, 4),  // "data"
        QT_MOC_LITERAL(85, 10),  // "delClicked"
        QT_MOC_LITERAL(96, 7),  // "keyDown"
        QT_MOC_LITERAL(104, 7),  // "ListKey"
        QT_MOC_LITERAL(112, 3),  // "key"
        QT_MOC_LITERAL(116, 21),  // "Qt::KeyboardModifiers"
        QT_MOC_LITERAL(138, 5),  // "shift"
        QT_MOC_LITERAL(144, 11),  // "columnClick"
        QT_MOC_LITERAL(156, 11)   // "headerIndex"
    },
    "ListHandlers",
    "addClicked",
    "",
    "afterLabelEdit",
    "bool&",
    "cancel",
    "newString",
    "dropped",
    "DropData",
    "data",
    "delClicked",
    "keyDown",
    "ListKey",
    "key",
    "Qt::KeyboardModifiers",
    "shift",
    "columnClick",
    "headerIndex"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// Six rows of six after the 14 header numbers put the first parameter list at 50. A slot with two
// arguments takes five numbers (return type, two types, two names), so afterLabelEdit's list at 51
// is followed by dropped's at 56. A slot without arguments takes one.
Q_CONSTINIT static const uint qt_meta_data_ListHandlers[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       6,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       0,       // signalCount

 // slots: name, argc, parameters, tag, flags, initial metatype offsets
       1,    0,   50,    2, 0x0a,    1 /* Public */,
       3,    2,   51,    2, 0x0a,    2 /* Public */,
       7,    1,   56,    2, 0x0a,    5 /* Public */,
      10,    0,   59,    2, 0x0a,    7 /* Public */,
      11,    2,   60,    2, 0x0a,    8 /* Public */,
      16,    1,   65,    2, 0x0a,   11 /* Public */,

 // slots: parameters
    QMetaType::Void,
    QMetaType::Void, 0x80000000 | 4, QMetaType::QString,    5,    6,
    QMetaType::Void, 0x80000000 | 8,    9,
    QMetaType::Void,
    QMetaType::Void, 0x80000000 | 12, 0x80000000 | 14,   13,   15,
    QMetaType::Void, QMetaType::Int,   17,

       0        // eod
};

// The type list must keep the order of the slots, because the last column of each row in the
// integer table is an index into it. Index 0 is the class itself, 1 is addClicked's return type,
// and 2 to 4 belong to afterLabelEdit, so dropped starts at 5. The std::false_type entries may be
// types that are only declared at this point; they then have no meta-type here.
Q_CONSTINIT const QMetaObject ListHandlers::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    qt_meta_stringdata_ListHandlers.offsetsAndSizes,
    qt_meta_data_ListHandlers,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_ListHandlers_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<ListHandlers, std::true_type>,
        // method 'addClicked'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        // method 'afterLabelEdit'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<bool &, std::false_type>,
        QtPrivate::TypeAndForceComplete<const QString &, std::false_type>,
        // method 'dropped'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<const DropData &, std::false_type>,
        // method 'delClicked'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        // method 'keyDown'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<ListKey, std::false_type>,
        QtPrivate::TypeAndForceComplete<Qt::KeyboardModifiers, std::false_type>,
        // method 'columnClick'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>
    >,
    nullptr
} };

void ListHandlers::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<ListHandlers *>(_o);
        (void)_t;
        switch (_id) {
        case 0: _t->addClicked(); break;
        // The first argument is bound to the very bool that the pointer leads to, so what the slot
        // writes into it reaches whoever supplied the array. The string is bound by reference as
        // well and is not copied.
        case 1: _t->afterLabelEdit((*reinterpret_cast< std::add_pointer_t<bool&>>(_a[1])),(*reinterpret_cast< std::add_pointer_t<QString>>(_a[2]))); break;
        case 2: _t->dropped((*reinterpret_cast< std::add_pointer_t<DropData>>(_a[1]))); break;
        case 3: _t->delClicked(); break;
        case 4: _t->keyDown((*reinterpret_cast< std::add_pointer_t<ListKey>>(_a[1])),(*reinterpret_cast< std::add_pointer_t<Qt::KeyboardModifiers>>(_a[2]))); break;
        case 5: _t->columnClick((*reinterpret_cast< std::add_pointer_t<int>>(_a[1]))); break;
        default: ;
        }
    }
}

const QMetaObject *ListHandlers::metaObject() const
{
    // An object can be given a dynamic meta-object at run time, and that one then takes precedence
    // over the static description.
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *ListHandlers::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    // The comparison is by the text of the class name, not by address, so an equal name from
    // another library matches too. Other names go up to QObject.
    if (!strcmp(_clname, qt_meta_stringdata_ListHandlers.stringdata0))
        return static_cast<void*>(this);
    return QObject::qt_metacast(_clname);
}

int ListHandlers::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    _id = QObject::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        // The id is now local: 5 runs columnClick and leaves -1, while 6 runs nothing and leaves
        // 0, the first method of a derived class.
        if (_id < 6)
            qt_static_metacall(this, _c, _id, _a);
        _id -= 6;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        // The answer for these slots is an invalid QMetaType, which names no type to register for
        // the argument asked about. The id is still reduced below, so that derived classes see
        // their own numbering.
        if (_id < 6)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 6;
    }
    return _id;
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
