// Preloaded into the tests of the ThreadSanitizer build. Qt is not built with the sanitizer, and
// its event queues lock with futexes of their own, so the sanitizer never sees that what one
// thread handed to another's queue (a request, a window update, a queued signal) was written
// before the other thread runs it, and reports each such hand-over as a race. The shim tells it:
// handing work to a queue releases, delivering an event acquires. Every access stays checked.
//
// It needs neither Qt nor the sanitizer to load (both are looked up when called), so that the
// processes around the tests (ctest, the shell) may carry it too.

#include <dlfcn.h>

extern "C" void __tsan_acquire(void* address) __attribute__((weak));
extern "C" void __tsan_release(void* address) __attribute__((weak));

namespace {

// The one synchronisation point of every hand-over: coarse (a delivery is ordered after every
// hand-over before it, not only its own), which can hide a race, never invent one.
char handOver;

void release() {
    if (__tsan_release)
        __tsan_release(&handOver);
}

void acquire() {
    if (__tsan_acquire)
        __tsan_acquire(&handOver);
}

template <class Function> Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Qt's hook before each event is delivered (QInternal::EventNotifyCallback); false: deliver it.
bool beforeDelivery(void**) {
    acquire();
    return false;
}

__attribute__((constructor)) void registerDeliveryHook() {
    using Register = bool (*)(int, bool (*)(void**));
    // QInternal::registerCallback(QInternal::EventNotifyCallback, ...): absent outside Qt programs.
    if (auto registerCallback = reinterpret_cast<Register>(
            ::dlsym(RTLD_DEFAULT, "_ZN9QInternal16registerCallbackENS_8CallbackEPFbPPvE")))
        registerCallback(0, beforeDelivery);
}

} // namespace

// Qt's own functions by their linker names, called from the tests' code: each releases, then
// runs Qt's.
extern "C" {

// QMetaObject::invokeMethodImpl(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*):
// QMetaObject::invokeMethod with a function.
bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    void* object, void* slot, int type, void* result) {
    using Real = bool (*)(void*, void*, int, void*);
    static const Real real = next<Real>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    release();
    return real(object, slot, type, result);
}

// QMetaObject::activate(QObject*, const QMetaObject*, int, void**): a signal, as moc emits it.
void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(void* sender, const void* meta, int index,
                                                 void** arguments) {
    using Real = void (*)(void*, const void*, int, void**);
    static const Real real = next<Real>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    release();
    real(sender, meta, index, arguments);
}

// QCoreApplication::postEvent(QObject*, QEvent*, int).
void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(void* receiver, void* event, int priority) {
    using Real = void (*)(void*, void*, int);
    static const Real real = next<Real>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    release();
    real(receiver, event, priority);
}

// QThread::quit() and QThread::exit(int) on the ending thread, QThread::wait(QDeadlineTimer) on
// the one waiting for it: Qt's threads are detached, so no join orders the two.
void _ZN7QThread4quitEv(void* thread) {
    using Real = void (*)(void*);
    static const Real real = next<Real>("_ZN7QThread4quitEv");
    release();
    real(thread);
}

void _ZN7QThread4exitEi(void* thread, int code) {
    using Real = void (*)(void*, int);
    static const Real real = next<Real>("_ZN7QThread4exitEi");
    release();
    real(thread, code);
}

// QDeadlineTimer as Qt lays it out (trivially copyable, so passed in registers as this is).
struct Deadline {
    long long t1;
    unsigned t2;
    int type;
};

bool _ZN7QThread4waitE14QDeadlineTimer(void* thread, Deadline deadline) {
    using Real = bool (*)(void*, Deadline);
    static const Real real = next<Real>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(thread, deadline);
    acquire();
    return ended;
}

} // extern "C"
