/****************************************************************************
** Meta object code from reading C++ file 'list_view.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../src/platform/list_view.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'list_view.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Describes the six signals of ListView to Qt and supplies their bodies, which a class only
// declares. Emitting a signal packs the addresses of its arguments into an array and hands it to
// QMetaObject::activate with the signal's number, and Qt calls the connected receivers from there.
// The other way round, qt_metacall and qt_static_metacall turn a number into an emission, and the
// same dispatcher finds the number for a member pointer. The numbers 0 to 5 must therefore match
// in the table rows, the switch, the pointer comparisons and the signal bodies.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
struct qt_meta_stringdata_ListView_t {
    uint offsetsAndSizes[40];
    char stringdata0[9];
    char stringdata1[10];
    char stringdata2[1];
    char stringdata3[6];
    char stringdata4[4];
    char stringdata5[15];
    char stringdata6[6];
    char stringdata7[7];
    char stringdata8[10];
    char stringdata9[12];
    char stringdata10[12];
    char stringdata11[8];
    char stringdata12[8];
    char stringdata13[4];
    char stringdata14[22];
    char stringdata15[6];
    char stringdata16[12];
    char stringdata17[9];
    char stringdata18[5];
    char stringdata19[17];
};
// The forty uints fill 160 bytes before the first character: "PositionsChanged", at 166 among the
// characters, is stored as offset 326 with length 16.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_ListView_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_ListView_t qt_meta_stringdata_ListView = {
    {
        QT_MOC_LITERAL(0, 8),  // "ListView"
        QT_MOC_LITERAL(9, 9),  // "ItemCheck"
        QT_MOC_LITERAL(19, 0),  // ""
        QT_MOC_LITERAL(20, 5),  // "RowId"
        QT_MOC_LITERAL(26, 3),  // "row"
        QT_MOC_LITERAL(30, 14),  // "AfterLabelEdit"
        QT_MOC_LITERAL(45, 5),  // "bool&"
        QT_MOC_LITERAL(51, 6),  // "cancel"
        QT_MOC_LITERAL(58, 9),  // "newString"
        QT_MOC_LITERAL(68, 11),  // "ColumnClick"
        QT_MOC_LITERAL(80, 11),  // "headerIndex"
        QT_MOC_LITERAL(92, 7),  // "KeyDown"
        QT_MOC_LITERAL(100, 7),  // "ListKey"
        QT_MOC_LITERAL(108, 3),  // "key"
        QT_MOC_LITERAL(112, 21),  // "Qt::KeyboardModifiers"
        QT_MOC_LITERAL(134, 5),  // "shift"
        QT_MOC_LITERAL(140, 11),  // "OLEDragDrop"
        QT_MOC_LITERAL(152, 8),  // "DropData"
        QT_MOC_LITERAL(161, 4),  // "data"
        QT_MOC_LITERAL(166, 16)   // "PositionsChanged"
    },
    "ListView",
    "ItemCheck",
    "",
    "RowId",
    "row",
    "AfterLabelEdit",
    "bool&",
    "cancel",
    "newString",
    "ColumnClick",
    "headerIndex",
    "KeyDown",
    "ListKey",
    "key",
    "Qt::KeyboardModifiers",
    "shift",
    "OLEDragDrop",
    "DropData",
    "data",
    "PositionsChanged"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// The methods are all signals here, so the signal count in the header equals the method count of
// 6. Signals have to come first among a class's methods, because Qt numbers them separately for
// connections. The flags 0x06 combine public access (0x02) with the signal mark (0x04).
Q_CONSTINIT static const uint qt_meta_data_ListView[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       6,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       6,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    1,   50,    2, 0x06,    1 /* Public */,
       5,    2,   53,    2, 0x06,    3 /* Public */,
       9,    1,   58,    2, 0x06,    6 /* Public */,
      11,    2,   61,    2, 0x06,    8 /* Public */,
      16,    1,   66,    2, 0x06,   11 /* Public */,
      19,    0,   69,    2, 0x06,   13 /* Public */,

 // signals: parameters
    QMetaType::Void, 0x80000000 | 3,    4,
    QMetaType::Void, 0x80000000 | 6, QMetaType::QString,    7,    8,
    QMetaType::Void, QMetaType::Int,   10,
    QMetaType::Void, 0x80000000 | 12, 0x80000000 | 14,   13,   15,
    QMetaType::Void, 0x80000000 | 17,   18,
    QMetaType::Void,

       0        // eod
};

// The link goes to QTreeView and not straight to QObject, so that searches by name or by member
// pointer pass through the signals of the Qt view classes as well.
Q_CONSTINIT const QMetaObject ListView::staticMetaObject = { {
    QMetaObject::SuperData::link<QTreeView::staticMetaObject>(),
    qt_meta_stringdata_ListView.offsetsAndSizes,
    qt_meta_data_ListView,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_ListView_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<ListView, std::true_type>,
        // method 'ItemCheck'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<RowId, std::false_type>,
        // method 'AfterLabelEdit'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<bool &, std::false_type>,
        QtPrivate::TypeAndForceComplete<const QString &, std::false_type>,
        // method 'ColumnClick'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>,
        // method 'KeyDown'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<ListKey, std::false_type>,
        QtPrivate::TypeAndForceComplete<Qt::KeyboardModifiers, std::false_type>,
        // method 'OLEDragDrop'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<const DropData &, std::false_type>,
        // method 'PositionsChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>
    >,
    nullptr
} };

// Serves two requests: calling method _id, and finding the number that belongs to a member
// pointer. Ids are local to this class, with the base classes' share already taken off. _a[0] is
// the place for a result and the arguments start at _a[1].
void ListView::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<ListView *>(_o);
        (void)_t;
        switch (_id) {
        // Calling a signal by number is the same as emitting it: this runs the body further down,
        // which activates the connections.
        case 0: _t->ItemCheck((*reinterpret_cast< std::add_pointer_t<RowId>>(_a[1]))); break;
        case 1: _t->AfterLabelEdit((*reinterpret_cast< std::add_pointer_t<bool&>>(_a[1])),(*reinterpret_cast< std::add_pointer_t<QString>>(_a[2]))); break;
        case 2: _t->ColumnClick((*reinterpret_cast< std::add_pointer_t<int>>(_a[1]))); break;
        case 3: _t->KeyDown((*reinterpret_cast< std::add_pointer_t<ListKey>>(_a[1])),(*reinterpret_cast< std::add_pointer_t<Qt::KeyboardModifiers>>(_a[2]))); break;
        case 4: _t->OLEDragDrop((*reinterpret_cast< std::add_pointer_t<DropData>>(_a[1]))); break;
        case 5: _t->PositionsChanged(); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        // Here _a[0] points to the int that receives the number and _a[1] to the member pointer
        // being looked for. When nothing matches, the int is left as it was, and that is how a
        // connect by member pointer knows to go on searching in the base class.
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (ListView::*)(RowId );
            // The stored pointer is read as this signal's exact type before it is compared, so the
            // alias above has to repeat the signature in the class. A match for ItemCheck gives 0,
            // the number its body passes to activate.
            if (_t _q_method = &ListView::ItemCheck; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (ListView::*)(bool & , const QString & );
            if (_t _q_method = &ListView::AfterLabelEdit; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 1;
                return;
            }
        }
        {
            using _t = void (ListView::*)(int );
            if (_t _q_method = &ListView::ColumnClick; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 2;
                return;
            }
        }
        {
            using _t = void (ListView::*)(ListKey , Qt::KeyboardModifiers );
            if (_t _q_method = &ListView::KeyDown; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 3;
                return;
            }
        }
        {
            using _t = void (ListView::*)(const DropData & );
            if (_t _q_method = &ListView::OLEDragDrop; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 4;
                return;
            }
        }
        {
            using _t = void (ListView::*)();
            if (_t _q_method = &ListView::PositionsChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 5;
                return;
            }
        }
    }
}

const QMetaObject *ListView::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *ListView::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    // A match returns the address as a ListView, so the caller must convert the void pointer back
    // to that type and no other.
    if (!strcmp(_clname, qt_meta_stringdata_ListView.stringdata0))
        return static_cast<void*>(this);
    return QTreeView::qt_metacast(_clname);
}

int ListView::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    // QTreeView and its bases use up the lower ids first. If 3 remains, KeyDown is emitted and -3
    // is returned; if 8 remains, it becomes 2 and is left to a derived class.
    _id = QTreeView::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 6)
            qt_static_metacall(this, _c, _id, _a);
        _id -= 6;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 6)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 6;
    }
    return _id;
}

// SIGNAL 0
void ListView::ItemCheck(RowId _t1)
{
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    // The 0 is local to ListView; activate adds the number of signals in the base classes, which
    // is why it also needs this class's own staticMetaObject and not the one from metaObject().
    // The first array element is null because the signal returns nothing.
    QMetaObject::activate(this, &staticMetaObject, 0, _a);
}

// SIGNAL 1
void ListView::AfterLabelEdit(bool & _t1, const QString & _t2)
{
    // _t1 is a reference, so the array holds the address of the emitter's own bool. A directly
    // connected receiver can set it, and the emitter sees the new value once activate has
    // returned. A receiver that runs later could not change it in time.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t2))) };
    QMetaObject::activate(this, &staticMetaObject, 1, _a);
}

// SIGNAL 2
void ListView::ColumnClick(int _t1)
{
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 2, _a);
}

// SIGNAL 3
void ListView::KeyDown(ListKey _t1, Qt::KeyboardModifiers _t2)
{
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))), const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t2))) };
    QMetaObject::activate(this, &staticMetaObject, 3, _a);
}

// SIGNAL 4
void ListView::OLEDragDrop(const DropData & _t1)
{
    // Direct receivers get the address of the emitter's DropData and no copy, so it has to stay
    // alive until activate returns.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 4, _a);
}

// SIGNAL 5
void ListView::PositionsChanged()
{
    // Without arguments or a return value there is nothing to point to, and activate accepts a
    // null array for that.
    QMetaObject::activate(this, &staticMetaObject, 5, nullptr);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
