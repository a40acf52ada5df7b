/****************************************************************************
** Meta object code from reading C++ file 'transfers.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../src/transfer/transfers.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'transfers.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Gives Transfers its Qt run-time description and lets its three slots be called by number. The
// string table and the integer table describe the slots, and staticMetaObject ties both to the
// dispatcher and to QObject's own description. A call by number enters at qt_metacall, which lets
// QObject take its ids first and passes what is left to qt_static_metacall, where a switch makes
// the real call. The slot numbers 0 to 2 must agree between the tables, the switch and the id
// arithmetic.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
struct qt_meta_stringdata_Transfers_t {
    uint offsetsAndSizes[16];
    char stringdata0[10];
    char stringdata1[10];
    char stringdata2[1];
    char stringdata3[6];
    char stringdata4[4];
    char stringdata5[13];
    char stringdata6[6];
    char stringdata7[14];
};
// Offsets count from the start of the struct, so the 64 bytes of the sixteen uints come first:
// "itemCheck", at 10 among the characters, is stored as 74 with length 9. The length leaves out
// the closing zero, which is why the next string starts at 20 and not at 19.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_Transfers_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_Transfers_t qt_meta_stringdata_Transfers = {
    {
        QT_MOC_LITERAL(0, 9),  // "Transfers"
        QT_MOC_LITERAL(10, 9),  // "itemCheck"
        QT_MOC_LITERAL(20, 0),  // ""
        QT_MOC_LITERAL(21, 5),  // "RowId"
        QT_MOC_LITERAL(27, 3),  // "row"
        QT_MOC_LITERAL(31, 12),  // "stateChanged"
        QT_MOC_LITERAL(44, 5),  // "state"
        QT_MOC_LITERAL(50, 13)   // "windowClosing"
    },
    "Transfers",
    "itemCheck",
    "",
    "RowId",
    "row",
    "stateChanged",
    "state",
    "windowClosing"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// The 14 header numbers are followed by three rows of six, so the parameter lists begin at 14 + 18
// = 32, the third number of the first row. A list holds the return type, the argument types and
// then the argument names. 0x80000000 | 3 gives a type by its place in the string table, here
// RowId, where QMetaType::Int is a built-in id.
Q_CONSTINIT static const uint qt_meta_data_Transfers[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       3,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       0,       // signalCount

 // slots: name, argc, parameters, tag, flags, initial metatype offsets
       1,    1,   32,    2, 0x0a,    1 /* Public */,
       5,    1,   35,    2, 0x0a,    3 /* Public */,
       7,    0,   38,    2, 0x0a,    5 /* Public */,

 // slots: parameters
    QMetaType::Void, 0x80000000 | 3,    4,
    QMetaType::Void, QMetaType::Int,    6,
    QMetaType::Void,

       0        // eod
};

Q_CONSTINIT const QMetaObject Transfers::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    qt_meta_stringdata_Transfers.offsetsAndSizes,
    qt_meta_data_Transfers,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_Transfers_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<Transfers, std::true_type>,
        // method 'itemCheck'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<RowId, std::false_type>,
        // method 'stateChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        // method 'windowClosing'
        QtPrivate::TypeAndForceComplete<void, std::false_type>
    >,
    nullptr
} };

void Transfers::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<Transfers *>(_o);
        (void)_t;
        switch (_id) {
        case 0: _t->itemCheck((*reinterpret_cast< std::add_pointer_t<RowId>>(_a[1]))); break;
        case 1: _t->stateChanged((*reinterpret_cast< std::add_pointer_t<int>>(_a[1]))); break;
        case 2: _t->windowClosing(); break;
        default: ;
        }
    }
}

const QMetaObject *Transfers::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *Transfers::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_Transfers.stringdata0))
        return static_cast<void*>(this);
    return QObject::qt_metacast(_clname);
}

int Transfers::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // QObject's methods come first in the numbering, so the base subtracts its own share before
    // the id means anything here. A negative result says that nothing is left to do.
    _id = QObject::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 3)
            qt_static_metacall(this, _c, _id, _a);
        // With 1 left, stateChanged runs and -2 goes back, which marks the call as handled; 4 runs
        // nothing here and goes back as 1, for a class derived from this one.
        _id -= 3;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 3)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 3;
    }
    return _id;
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
