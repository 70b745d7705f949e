#pragma once

// Calls an export of a library loaded by name, with up to five integer or pointer arguments,
// in the platform's C calling convention. The zlib access uses typed calls; this generic
// caller keeps the same failure texts for code that reaches a library by export name.

#include <QString>
#include <QtGlobal>
#include <initializer_list>

namespace imaging {

class cCDECL
{
public:
    enum Error : quint32 {
        NoError = 0,
        DllNotLoaded = 0x80040000u,
        FunctionNotFound = 0x80040001u,
        TooManyParameters = 0x80040002u,
    };

    cCDECL() = default;
    cCDECL(const cCDECL&) = delete;
    cCDECL& operator=(const cCDECL&) = delete;
    // A library loaded here stays loaded for the rest of the process (its exports may be
    // held elsewhere), as the system loader would keep it.
    ~cCDECL() = default;

    bool DllLoad(const QString& name);
    // Calls `exportName` with the arguments; false (and LastError) when it cannot.
    bool CallFunc(const char* exportName, std::initializer_list<qintptr> arguments, qintptr& result);

    Error LastErrorNumber() const { return m_error; }
    QString LastError() const { return m_errorText; }
    // How many times an export was looked up (a repeated name is looked up once).
    int LookupCount() const { return m_lookups; }

private:
    bool Fail(Error error, const QString& text);

    void* m_library = nullptr;
    bool m_reload = false;
    QByteArray m_exportName;
    void* m_export = nullptr;
    Error m_error = NoError;
    QString m_errorText;
    int m_lookups = 0;
};

} // namespace imaging
