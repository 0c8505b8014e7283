#pragma once

#include <QCoreApplication>
#include <QLibrary>
#include <QString>

#include <type_traits>

// A shared library opened at run time, for what few sessions use: linked in, such a library
// and everything it pulls in would be loaded and relocated before main() on every launch.
// It is never unloaded, as functions taken from it may be held anywhere.
class RuntimeLibrary
{
public:
    // "name" without the "lib" prefix and suffix; "version" is the soname's major version.
    // Only that exact file is opened: QLibrary's own versioned lookup falls back to the bare
    // development link, which may lead to another major version, another ABI.
    RuntimeLibrary(const QString &name, int version)
        : RuntimeLibrary(QStringLiteral("lib%1.so.%2").arg(name).arg(version))
    { }

    // One of the client's own modules, by target name: lib<name>.so in lib/kov, a sibling of
    // the executable's folder (the build tree puts every program one folder below it).
    struct ClientModule
    {
        QString name;
    };
    explicit RuntimeLibrary(const ClientModule &module)
        : RuntimeLibrary(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/../lib/kov/lib%1.so").arg(module.name))
    { }

    bool isLoaded() const { return m_loaded; }
    QString errorString() const { return m_library.errorString(); }

    // Sets the function pointer to the symbol, or to null when the library lacks it. A symbol
    // of one of the library's own dependencies is found through it too.
    template<typename Function> void resolve(Function &function, const char *symbol)
    {
        static_assert(std::is_pointer_v<Function>, "resolve() takes a function pointer");
        function = m_loaded ? reinterpret_cast<Function>(m_library.resolve(symbol)) : nullptr;
    }

private:
    explicit RuntimeLibrary(const QString &fileName)
        : m_library(fileName)
    {
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        m_loaded = m_library.load();
    }

    QLibrary m_library;
    bool m_loaded = false;
};
