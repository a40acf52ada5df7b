/****************************************************************************
** Meta object code from reading C++ file 'internet_transfer.h'
**
** Created by: The Qt Meta Object Compiler version 68 (Qt 6.4.2)
**
** WARNING! All changes made in this file will be lost!
*****************************************************************************/

#include <memory>
#include "../../../../src/transfer/internet_transfer.h"
#include <QtCore/qmetatype.h>
#if !defined(Q_MOC_OUTPUT_REVISION)
#error "The header file 'internet_transfer.h' doesn't include <QObject>."
#elif Q_MOC_OUTPUT_REVISION != 68
#error "This file was generated using the moc from 6.4.2. It"
#error "cannot be used with the include files from this version of Qt."
#error "(The moc has changed too much.)"
#endif

#ifndef Q_CONSTINIT
#define Q_CONSTINIT
#endif

// Gives InternetTransfer its runtime type information and the body of its one signal. Emitting the
// signal packs the argument's address into an array and passes it to QMetaObject::activate with
// the signal's local index. Calls by number come in through qt_metacall, which lets QObject take
// its share of the ids first and sends the rest to qt_static_metacall. The string table, the
// integer table and the switch all rely on the same numbering, so they must change together.
QT_BEGIN_MOC_NAMESPACE
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {
struct qt_meta_stringdata_InternetTransfer_t {
    uint offsetsAndSizes[8];
    char stringdata0[17];
    char stringdata1[13];
    char stringdata2[1];
    char stringdata3[6];
};
// Offsets count from the start of the struct, so the size of the offset array is added:
// "StateChanged" at text offset 17 lies 32 + 17 = 49 bytes in, with 4-byte uints.
#define QT_MOC_LITERAL(ofs, len) \
    uint(sizeof(qt_meta_stringdata_InternetTransfer_t::offsetsAndSizes) + ofs), len 
Q_CONSTINIT static const qt_meta_stringdata_InternetTransfer_t qt_meta_stringdata_InternetTransfer = {
    {
        QT_MOC_LITERAL(0, 16),  // "InternetTransfer"
        QT_MOC_LITERAL(17, 12),  // "StateChanged"
        QT_MOC_LITERAL(30, 0),  // ""
        QT_MOC_LITERAL(31, 5)   // "state"
    },
    "InternetTransfer",
    "StateChanged",
    "",
    "state"
};
#undef QT_MOC_LITERAL
} // unnamed namespace

// Entries refer to each other by position: the header takes 14 integers, so the method record
// begins at index 14, and its 6 integers put the parameters at 20. Names are indexes into the
// string table, where 3 is "state".
Q_CONSTINIT static const uint qt_meta_data_InternetTransfer[] = {

 // content:
      10,       // revision
       0,       // classname
       0,    0, // classinfo
       1,   14, // methods
       0,    0, // properties
       0,    0, // enums/sets
       0,    0, // constructors
       0,       // flags
       1,       // signalCount

 // signals: name, argc, parameters, tag, flags, initial metatype offsets
       1,    1,   20,    2, 0x06,    1 /* Public */,

 // signals: parameters
    QMetaType::Void, QMetaType::Int,    3,

       0        // eod
};

Q_CONSTINIT const QMetaObject InternetTransfer::staticMetaObject = { {
    QMetaObject::SuperData::link<QObject::staticMetaObject>(),
    qt_meta_stringdata_InternetTransfer.offsetsAndSizes,
    qt_meta_data_InternetTransfer,
    qt_static_metacall,
    nullptr,
    qt_incomplete_metaTypeArray<qt_meta_stringdata_InternetTransfer_t,
        // Q_OBJECT / Q_GADGET
        QtPrivate::TypeAndForceComplete<InternetTransfer, std::true_type>,
        // method 'StateChanged'
        QtPrivate::TypeAndForceComplete<void, std::false_type>,
        QtPrivate::TypeAndForceComplete<int, std::false_type>
    >,
    nullptr
} };

// Leaves the result untouched when the id or the signal is unknown, so the caller must preset it.
void InternetTransfer::qt_static_metacall(QObject *_o, QMetaObject::Call _c, int _id, void **_a)
{
    if (_c == QMetaObject::InvokeMetaMethod) {
        auto *_t = static_cast<InternetTransfer *>(_o);
        (void)_t;
        switch (_id) {
        // Slot 0 of the array is kept for a return value; the arguments begin at 1.
        case 0: _t->StateChanged((*reinterpret_cast< std::add_pointer_t<int>>(_a[1]))); break;
        default: ;
        }
    } else if (_c == QMetaObject::IndexOfMethod) {
        int *result = reinterpret_cast<int *>(_a[0]);
        {
            using _t = void (InternetTransfer::*)(int );
            // Comparing member pointers is how a connect written with
            // &InternetTransfer::StateChanged finds index 0.
            if (_t _q_method = &InternetTransfer::StateChanged; *reinterpret_cast<_t *>(_a[1]) == _q_method) {
                *result = 0;
                return;
            }
        }
    }
}

const QMetaObject *InternetTransfer::metaObject() const
{
    return QObject::d_ptr->metaObject ? QObject::d_ptr->dynamicMetaObject() : &staticMetaObject;
}

// Compares by class name, then asks the base, so a name from further up the hierarchy also
// matches.
void *InternetTransfer::qt_metacast(const char *_clname)
{
    if (!_clname) return nullptr;
    if (!strcmp(_clname, qt_meta_stringdata_InternetTransfer.stringdata0))
        return static_cast<void*>(this);
    return QObject::qt_metacast(_clname);
}

int InternetTransfer::qt_metacall(QMetaObject::Call _c, int _id, void **_a)
{
    _id = QObject::qt_metacall(_c, _id, _a);
    // A negative id means that the base class has already dealt with the call.
    if (_id < 0)
        return _id;
    if (_c == QMetaObject::InvokeMetaMethod) {
        if (_id < 1)
            qt_static_metacall(this, _c, _id, _a);
        // Taking off this class's one method leaves an id that a subclass can count from 0.
        _id -= 1;
    } else if (_c == QMetaObject::RegisterMethodArgumentMetaType) {
        if (_id < 1)
            *reinterpret_cast<QMetaType *>(_a[0]) = QMetaType();
        _id -= 1;
    }
    return _id;
}

// SIGNAL 0
void InternetTransfer::StateChanged(int _t1)
{
    // The array points at the parameter itself, which lives only until this call returns; queued
    // connections copy the value.
    void *_a[] = { nullptr, const_cast<void*>(reinterpret_cast<const void*>(std::addressof(_t1))) };
    QMetaObject::activate(this, &staticMetaObject, 0, _a);
}
QT_WARNING_POP
QT_END_MOC_NAMESPACE
