#include "app/SingleApplication.h"

#include "app/SingleApplicationPrivate.h"

#include <cstdlib>

SingleApplication::SingleApplication(int& argc, char* argv[], bool allowSecondary, int options, int timeout)
    : QApplication(argc, argv), d(new SingleApplicationPrivate(this)) {
    d->options = options;
    d->blockName = SingleApplicationPrivate::makeBlockName(options);
    if (d->decide(allowSecondary, timeout))
        return;
    // A later start: the first instance was told; this process ends before any window exists.
    delete d;
    d = nullptr;
    ::exit(EXIT_SUCCESS);
}

SingleApplication::~SingleApplication() { delete d; }

void SingleApplication::stepDown() {
    if (d != nullptr)
        d->release();
}

bool SingleApplication::isPrimary() const { return d != nullptr && d->server != nullptr; }

QString SingleApplication::blockName() const { return d != nullptr ? d->blockName : QString(); }
