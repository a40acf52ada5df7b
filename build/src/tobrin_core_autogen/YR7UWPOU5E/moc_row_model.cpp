/****************************************************************************
** Meta object code from reading C++ file 'row_model.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../src/platform/row_model.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'row_model.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Gives RowModel its runtime type information and the bodies of its two signals, one carrying a
// RowId and one without arguments. Both signals end in QMetaObject::activate, told apart by local
// index 0 or 1. In the other direction, a call by number passes through QAbstractTableModel before
// qt_metacall hands what is left to qt_static_metacall. The order of the signals is shared by the
// integer table, the type list, the switch and the signal bodies, and has to stay the same in all
// of them.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
// Each text has room for its closing zero, so "RowModel" with 8 characters takes 9 bytes and the
// next text starts at offset 9.
struct qt_meta_stringdata_RowModel_t {
    uint offsetsAndSizes[12];
    char stringdata0[9];
    char stringdata1[12];
    char stringdata2[1];
    char stringdata3[6];
    char stringdata4[3];
    char stringdata5[17];
};
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_RowModel_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_RowModel_t qt_meta_stringdata_RowModel = {
    {
        QT_MOC_LITERAL(0, 8),  // "RowModel"
        QT_MOC_LITERAL(9, 11),  // "userChecked"
        QT_MOC_LITERAL(21, 0),  // ""
        QT_MOC_LITERAL(22, 5),  // "RowId"
        QT_MOC_LITERAL(28, 2),  // "id"
        QT_MOC_LITERAL(31, 16)   // "positionsChanged"
    },
    "RowModel",
    "userChecked",
    "",
    "RowId",
    "id",
    "positionsChanged"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// Two method records of 6 integers follow the 14 of the header, so the parameters of the first
// start at 14 + 12 = 26. They take three integers, which puts those of the second at 29. The high
// bit in 0x80000000 | 3 marks a type given by name, here string 3, "RowId", because it has no
// built-in type number.
Q_CONSTINIT static const uint qt_meta_data_RowModel[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       2,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       2,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    1,   26,    2, 0x06,    1 /* Public */,
       5,    0,   29,    2, 0x06,    3 /* Public */,

 // signals: parameters
    QMetaType::Void, 0x80000000 | 3,    4,
    QMetaType::Void,

       0        // eod
};

// The type list starts with the class itself, then holds each signal's return type and arguments.
// That is why the records above give 1 as the first type position of userChecked and 3 for
// positionsChanged.
Q_CONSTINIT const QMetaObject RowModel::staticMetaObject = { {
    QMetaObject::SuperData::link<QAbstractTableModel::staticMetaObject>(),
    qt_meta_stringdata_RowModel.offsetsAndSizes,
    qt_meta_data_RowModel,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_RowModel_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<RowModel, std::true_type>,
        // method 'userChecked'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<RowId, std::false_type>,
        // method 'positionsChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>
    >,
    nullptr
} };

// Serves two requests: emitting a signal by its local index, and finding the index that belongs to
// a member pointer.
void RowModel::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<RowModel *>(_o);
        (void)_t;
        switch (_id) {
        case 0: _t->userChecked((*reinterpret_cast< std::add_pointer_t<RowId>>(_a[1]))); break;
        case 1: _t->positionsChanged(); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (RowModel::*)(RowId );
            // The member pointer types of the two signals differ, so each comparison needs its own
            // alias and its own block.
            if (_t _q_method = &RowModel::userChecked; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
        {
            using _t = void (RowModel::*)();
            if (_t _q_method = &RowModel::positionsChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 1;
                return;
            }
        }
    }
}

const QMetaObject *RowModel::metaObject() const
{
    // A dynamic meta object installed on the instance takes precedence over the static one.
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

void *RowModel::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_RowModel.stringdata0))
        return static_cast<void*>(this);
    return QAbstractTableModel::qt_metacast(_clname);
}

// Ids are counted across the whole hierarchy, base classes first. If 1 is left after the base
// call, positionsChanged is emitted and -1 returned; if 3 is left, nothing here matches and a
// subclass gets 1.
int RowModel::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    _id = QAbstractTableModel::qt_metacall(_c, _id, _a);
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 2)
            qt_static_metacall(this, _c, _id, _a);
        _id -= 2;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        // An empty QMetaType reports that there is no argument type to register through this call.
        if (_id < 2)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 2;
    }
    return _id;
}

// SIGNAL 0
void RowModel::userChecked(RowId _t1)
{
    // Slot 0 is null because the signal returns nothing.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 0, _a);
}

// SIGNAL 1
void RowModel::positionsChanged()
{
    // Without arguments or a return value there is nothing to point at, so no array is passed.
    QMetaObject::activate(this, &staticMetaObject, 1, nullptr);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
