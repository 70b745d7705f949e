/*
 * Loads a shared library by name and calls its exports with pointer-sized integer arguments.
 * DllLoad has to succeed before CallFunc can do anything; CallFunc resolves the name, keeps that
 * one address for repeated calls, and picks a function pointer type by the number of arguments.
 * Failures pass through Fail, which stores a code and text that last until the next CallFunc
 * clears them.
 */
#include "imaging/core/cCDECL.h"

#include <QFile>
#include <dlfcn.h>

namespace imaging {

bool cCDECL::DllLoad(const QString& name)
{
    m_library = dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_library)
        m_reload = true;
    return m_library != nullptr;
}

bool cCDECL::Fail(Error error, const QString& text)
{
    m_error = error;
    m_errorText = text;
    return false;
}

bool cCDECL::CallFunc(const char* exportName, std::initializer_list<qintptr> arguments, qintptr& result)
{
    m_error = NoError;
    m_errorText.clear();
    if (!m_library)
        return Fail(DllNotLoaded, QStringLiteral("DLL not loaded"));
    const QByteArray name(exportName ? exportName : "");
    // A successful DllLoad sets m_reload, so an address found in the earlier library is not used
    // again for the same name in the new one.
    if (name != m_exportName || m_reload || !m_export) {
        ++m_lookups;
        m_export = dlsym(m_library, name.constData());
        if (!m_export) {
            m_exportName.clear();
            return Fail(
                FunctionNotFound, QStringLiteral("Failed to locate function: ") + QString::fromLatin1(name));
        }
        m_exportName = name;
        m_reload = false;
    }
    // Keeps the copy below within a[5]. It runs after the lookup, so an unknown name with six
    // arguments reports FunctionNotFound, not TooManyParameters.
    if (arguments.size() > 5)
        return Fail(TooManyParameters, QStringLiteral("Too many parameters"));
    qintptr a[5] = { 0, 0, 0, 0, 0 };
    int n = 0;
    for (qintptr v : arguments)
        a[n++] = v;
    // Integer and pointer arguments travel in the same registers in the C convention of this
    // platform, so one pointer type per argument count serves every such export.
    switch (n) {
    case 0:
        result = reinterpret_cast<qintptr (*)()>(m_export)();
        break;
    case 1:
        result = reinterpret_cast<qintptr (*)(qintptr)>(m_export)(a[0]);
        break;
    case 2:
        result = reinterpret_cast<qintptr (*)(qintptr, qintptr)>(m_export)(a[0], a[1]);
        break;
    case 3:
        result = reinterpret_cast<qintptr (*)(qintptr, qintptr, qintptr)>(m_export)(a[0], a[1], a[2]);
        break;
    case 4:
        result = reinterpret_cast<qintptr (*)(qintptr, qintptr, qintptr, qintptr)>(m_export)(
            a[0], a[1], a[2], a[3]);
        break;
    default:
        result = reinterpret_cast<qintptr (*)(qintptr, qintptr, qintptr, qintptr, qintptr)>(m_export)(
            a[0], a[1], a[2], a[3], a[4]);
        break;
    }
    return true;
}

} // namespace imaging
