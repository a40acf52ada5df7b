#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Makes a fresh, empty working directory current for the lifetime of the
// object, so that downloads land where the test can inspect them.
class WorkDir {
public:
    WorkDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~WorkDir() { QDir::setCurrent(previous_); }

    QString path() const { return dir_.path(); }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); }
    QByteArray read(const QString &name) const
    {
        QFile file(QDir(dir_.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString &name) const { return QFile::exists(QDir(dir_.path()).filePath(name)); }

private:
    QString previous_;
    QTemporaryDir dir_;
};
