// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Variables of this process's environment set or unset for one scope: the
// values from before come back (or stay unset) however the scope is left, a
// failed check's early return included, so no case sees another's settings.

#include <QByteArray>
#include <QList>

namespace TestSupport {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const char *name, const QByteArray &value) { set(name, value); }
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    ScopedEnvironment &set(const char *name, const QByteArray &value);
    ScopedEnvironment &unset(const char *name);

private:
    struct Saved {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    void save(const char *name);
    QList<Saved> m_saved; // in the order changed; restored the other way round
};

}
