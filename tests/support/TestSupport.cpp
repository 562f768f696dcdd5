#include "TestSupport.h"

#include "LocalizedStrings.h"

#include <QCoreApplication>

namespace TestSupport {
void installTexts()
{
    static bool done = false;
    if (!done) {
        installLocalizedStrings(*QCoreApplication::instance());
        done = true;
    }
}
}
