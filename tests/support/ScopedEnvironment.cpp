// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopedEnvironment.h"

#include <QtGlobal>

namespace TestSupport {

// Saves each variable before changing it and restores them newest first: changing A to B to C
// saves A, then B, so A must be written back last.
ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void ScopedEnvironment::save(const char *name)
{
    // wasSet keeps a variable set to an empty value apart from an unset one.
    m_saved.append({QByteArray(name), qEnvironmentVariableIsSet(name), qgetenv(name)});
}

ScopedEnvironment &ScopedEnvironment::set(const char *name, const QByteArray &value)
{
    save(name);
    qputenv(name, value);
    return *this;
}

ScopedEnvironment &ScopedEnvironment::unset(const char *name)
{
    save(name);
    qunsetenv(name);
    return *this;
}

}
