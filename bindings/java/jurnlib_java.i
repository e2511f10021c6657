// jurn-libj: the SDK for Java. SWIG makes from this file the native layer (one JNI function per
// member, Java_zq_hoxan_eid_jurnJava_1WrapperJNI_...) and the proxy classes of the package
// zq.hoxan.eid that Java programs use. What SWIG's defaults do not give is fixed here by hand:
// byte arrays, path lists, reader lists, SDK exceptions and card events.
%module jurnJava_Wrapper

%{
#include "bindings/java/native/JavaRuntime.h"
%}

// The class library loads the native library (libjurn-libj.so) from java.library.path. The
// lifetimes of lent objects are lifetime.i's.
%pragma(java) jniclasscode=%{
  static {
    System.loadLibrary("jurn-libj");
  }

  // How long objects the SDK lent live: the SDK's lifetime, and below it, for each native object that
  // frees what it lent, the lifetime of those objects. Ended once, never restarted: a new SDK, or new
  // readers or cards, get a new one.
  static final class Lifetime {
    private final Lifetime above;
    private final java.util.function.Supplier<RuntimeException> refusal;
    private final java.util.concurrent.ConcurrentHashMap<Long, Lifetime> below =
        new java.util.concurrent.ConcurrentHashMap<>();
    private volatile boolean ended;

    Lifetime(Lifetime above, java.util.function.Supplier<RuntimeException> refusal) {
      this.above = above;
      this.refusal = refusal;
    }

    /** Refuses an object of an ended lifetime, for the widest reason first. */
    void verify() {
      if (above != null)
        above.verify();
      if (ended)
        throw refusal.get();
    }

    /** The lifetime of what the native object at that address lends, until it frees it. */
    Lifetime below(long owner, java.util.function.Supplier<RuntimeException> refusal) {
      return below.computeIfAbsent(owner, key -> new Lifetime(this, refusal));
    }

    /** The native object at that address has freed what it lent. */
    void endBelow(long owner) {
      Lifetime lent = below.remove(owner);
      if (lent != null)
        lent.ended = true;
    }
  }

  static volatile Lifetime sdkLifetime = new Lifetime(null, JURN_ExReaderSetChanged::new);

  static synchronized void endSdkLifetime() {
    Lifetime ending = sdkLifetime;
    sdkLifetime = new Lifetime(null, JURN_ExReaderSetChanged::new);
    ending.ended = true;
  }
%}

// Every export that calls the SDK stops its exceptions there and raises them in Java.
%exception {
    try {
        $action
    } catch (Velna::QUARN_Exception& e) {
        Velna::binding::ThrowJavaException(jenv, e);
        return $null;
    } catch (std::exception& e) {
        Velna::binding::ThrowJavaStandardException(jenv, e.what());
        return $null;
    } catch (...) {
        Velna::binding::ThrowJavaStandardException(jenv, "unknown native exception");
        return $null;
    }
}

// Ending a registration, or the SDK, frees the forwarder's records once no event can reach them: a
// stop that says its callback still runs leaves the record to the release.
%exception Velna::QUARN_ReaderContext::StopEventCallback {
    try {
        $action
        if (result)
            Velna::binding::ForgetEventRecord(arg2);
    } catch (Velna::QUARN_Exception& e) {
        Velna::binding::ThrowJavaException(jenv, e);
        return $null;
    } catch (std::exception& e) {
        Velna::binding::ThrowJavaStandardException(jenv, e.what());
        return $null;
    }
}
%exception Velna::QUARN_ReaderSet::releaseSDK {
    try {
        $action
        Velna::binding::ForgetAllEventRecords();
    } catch (Velna::QUARN_Exception& e) {
        Velna::binding::ThrowJavaException(jenv, e);
        return $null;
    } catch (std::exception& e) {
        Velna::binding::ThrowJavaStandardException(jenv, e.what());
        return $null;
    }
}

// The SDK's exceptions are Java exceptions; callers need not declare them.
%typemap(javabase) Velna::QUARN_Exception "java.lang.RuntimeException";
%typemap(javacode) Velna::QUARN_Exception %{
  /** The SDK's message; it ends with ": " and the file's path when the error is about one file. */
  @Override
  public String getMessage() {
    return GetMessage();
  }

  /** The file the error is about (a document of a PDF batch); empty when it is about none. */
  public String getFile() {
    return GetFile();
  }
%}

// Bytes and a length: a Java byte array and a long, the length limited to the array's.
%define JURN_BYTES_IN(NAME, LENGTH)
%typemap(jni) const unsigned char* NAME "jbyteArray"
%typemap(jtype) const unsigned char* NAME "byte[]"
%typemap(jstype) const unsigned char* NAME "byte[]"
%typemap(javain) const unsigned char* NAME "$javainput"
%typemap(in) const unsigned char* NAME (jbyte* elements = 0, jsize elementCount = 0) %{
    if ($input) {
        elements = jenv->GetByteArrayElements($input, 0);
        if (!elements)
            return $null;
        elementCount = jenv->GetArrayLength($input);
    }
    $1 = reinterpret_cast<unsigned char*>(elements);
%}
%typemap(freearg) const unsigned char* NAME %{
    if (elements$argnum)
        jenv->ReleaseByteArrayElements($input, elements$argnum, JNI_ABORT);
%}
%typemap(check) (const unsigned char* NAME, unsigned long LENGTH) %{
    if ($2 > static_cast<unsigned long>(elementCount$argnum))
        $2 = static_cast<unsigned long>(elementCount$argnum);
%}
%enddef
JURN_BYTES_IN(pucData, ulSize)

// The bytes of a byte array: a new Java array of its size.
%typemap(jni) const unsigned char* GetBytes "jbyteArray"
%typemap(jtype) const unsigned char* GetBytes "byte[]"
%typemap(jstype) const unsigned char* GetBytes "byte[]"
%typemap(javaout) const unsigned char* GetBytes {
    swigVerify();
    return $jnicall;
  }
%typemap(out) const unsigned char* GetBytes %{
    {
        const jsize size = static_cast<jsize>(arg1->Size());
        $result = jenv->NewByteArray(size);
        if ($result && size > 0)
            jenv->SetByteArrayRegion($result, 0, size, reinterpret_cast<const jbyte*>($1));
    }
%}

// The reader list: a new String array.
%typemap(jni) const char* const* readerList "jobjectArray"
%typemap(jtype) const char* const* readerList "String[]"
%typemap(jstype) const char* const* readerList "String[]"
%typemap(javaout) const char* const* readerList {
    swigVerify();
    return $jnicall;
  }
%typemap(out) const char* const* readerList %{
    $result = Velna::binding::JavaStringArray(jenv, $1);
    if (!$result)
        return $null;
%}

// A list of paths and its count: a String array and a long, the count limited to the array's size.
%typemap(jni) const char** paths "jobjectArray"
%typemap(jtype) const char** paths "String[]"
%typemap(jstype) const char** paths "String[]"
%typemap(javain) const char** paths "$javainput"
%typemap(in) const char** paths (Velna::binding::JavaPathList list) %{
    if (!list.Take(jenv, $input))
        return $null;
    $1 = ($1_ltype)list.Paths();
%}
%typemap(check) (const char** paths, unsigned int n_paths) %{
    if ($2 > list$argnum.Count())
        $2 = list$argnum.Count();
%}

// The callback id of a card-event registration; the registration remembers the Java machine.
%typemap(in) int callbackId %{
    $1 = static_cast<int>($input);
    Velna::binding::RememberJavaMachine(jenv);
%}

// What a caller must know of these calls beyond their signature, as eidlib.h says it.
%javamethodmodifiers Velna::QUARN_ReaderContext::StopEventCallback %{
  /**
   * Ends the registration that SetEventCallback returned the handle of: from the return on, its
   * callback is called no more. The registration belongs to the reader: any reader object of the
   * same reader ends it, also one got before releaseReaders(false), which leaves the callbacks
   * registered. A handle never given out, or one of another reader, throws JURN_ExParamRange; a
   * reader object freed by releaseReaders(true) or releaseSDK throws JURN_ExReaderSetChanged. A
   * stop that throws ends nothing: the callback goes on being called.
   * <p>
   * Returns true once the callback no longer runs (every stop of the handle waits for it, a second
   * one too): callbackData is then no longer used. Returns false, without waiting, only where
   * waiting could never end, and the callback is then still running: when a callback stops its own
   * handle, or the handle of a callback that is itself waiting, directly or through other
   * callbacks, for the caller's callback (callbacks that stop each other: one of two that do so at
   * once gets false; a callback that calls releaseSDK: its release waits for the caller). A stop
   * made outside any callback always returns true.
   * <p>
   * A callback may call the SDK as any other thread does (the calls on one reader wait for each
   * other; while releaseSDK runs they throw JURN_ExReaderSetChanged), and may call releaseSDK and
   * releaseReaders: releaseSDK then waits for every other callback, not for the caller's own nor
   * for one that waits for the caller's (one that stops it, or calls releaseSDK too). Outside any
   * callback releaseSDK returns only once no callback runs any more, also while another thread or a
   * callback ends the SDK at the same time.
   */
  public%}
%javamethodmodifiers Velna::QUARN_EIDCard::SignPDF %{
  /**
   * Signs the job's file (outfile_path: the signed file) or batch (outfile_path: a folder). When the
   * job asks for a time-stamp and none can be had (the authority refuses, answers with something
   * else or not in time), the file is still signed and saved, without a time-stamp, under its
   * output name, and then a JURN_Exception with VELNA_TIMESTAMP_ERROR (0xE1D01E01) is thrown. That
   * ends a batch: the files before it are signed with their time-stamps, that one without, the
   * files after it not at all. (SignXadesT writes nothing when its time-stamp fails.)
   */
  public%}

// A card event reaches JURN_ReaderContext.doJavaCallBack, which calls the Java callback that was
// registered under its id. Events for an id that was stopped are dropped.
%javamethodmodifiers Velna::QUARN_ReaderContext::SetEventCallback "private";
// The Java callback is forgotten once the stop has ended its registration; a stop that throws
// ended nothing, and the callback goes on.
%typemap(javaout) bool StopEventCallback {
    swigVerify();
    boolean returned = $jnicall;
    forgetCallback(ulHandle);
    return returned;
  }
%typemap(javacode) Velna::QUARN_ReaderContext %{
  public interface Callback {
    void getEvent(long lRet, long ulState, Object callbackData);
  }

  private static final class Registration {
    final Callback callback;
    final Object data;
    Registration(Callback callback, Object data) {
      this.callback = callback;
      this.data = data;
    }
  }

  private static final java.util.concurrent.ConcurrentHashMap<Integer, Registration> registrations =
      new java.util.concurrent.ConcurrentHashMap<>();
  private static final java.util.concurrent.ConcurrentHashMap<Long, Integer> idsByHandle =
      new java.util.concurrent.ConcurrentHashMap<>();
  private static final java.util.concurrent.atomic.AtomicInteger lastId =
      new java.util.concurrent.atomic.AtomicInteger();

  /**
   * Calls callback with callbackData on every card event of this reader until StopEventCallback:
   * lRet 0 and ulState the reader's state (low 16 bits the card state, high 16 bits an event
   * counter). When the card service stops or restarts (or the reader goes away) the callback is
   * called once with a non-zero lRet (the error code, as JURN_Exception.GetError gives it) and
   * ulState 0; the registration stays, and once the service and the reader are back the events go
   * on, the first one with the reader's state at that moment. The registration belongs to the reader
   * (see StopEventCallback).
   */
  public long SetEventCallback(Callback callback, Object callbackData) {
    int id = lastId.incrementAndGet();
    registrations.put(id, new Registration(callback, callbackData));
    long handle;
    try {
      handle = SetEventCallback(null, id);
    } catch (RuntimeException e) {
      registrations.remove(id);
      throw e;
    }
    idsByHandle.put(handle, id);
    return handle;
  }

  static void forgetCallback(long handle) {
    Integer id = idsByHandle.remove(handle);
    if (id != null)
      registrations.remove(id);
  }

  static void forgetAllCallbacks() {
    idsByHandle.clear();
    registrations.clear();
  }

  // Called by the native forwarder on the card layer's event thread. What the caller's callback
  // throws stops here: it is written to the log and handed to the thread's uncaught-exception
  // handler (which prints it, unless the program chose otherwise), and the events go on.
  private static void doJavaCallBack(int callbackId, long lRet, long ulState) {
    Registration registration = registrations.get(callbackId);
    if (registration == null)
      return;
    try {
      registration.callback.getEvent(lRet, ulState, registration.data);
    } catch (Throwable failure) {
      reportCallbackFailure(failure);
    }
  }

  private static void reportCallbackFailure(Throwable failure) {
    try {
      jurnJava_Wrapper.QUARN_LOG(JURN_LogLevel.JURN_LOG_LEVEL_ERROR, "sdk",
                                 "A card-event callback raised " + failure);
      Thread thread = Thread.currentThread();
      thread.getUncaughtExceptionHandler().uncaughtException(thread, failure);
    } catch (Throwable ignored) {
      // A report that fails itself must not end the card layer's thread either.
    }
  }
%}

// The objects a caller owns (constructed, or results by value) are freed at once by close(), so
// try-with-resources frees them where the block ends; delete() does the same. Otherwise the
// garbage collector frees them, which it does only as its own heap needs.
%define JURN_CLOSEABLE(TYPE)
%typemap(javainterfaces) TYPE "AutoCloseable"
%typemap(javacode) TYPE %{
  /** Frees the native object now (as delete() does); the proxy can no longer be used. */
  @Override
  public void close() {
    delete();
  }
%}
%enddef
JURN_CLOSEABLE(Velna::QUARN_ByteArray)
JURN_CLOSEABLE(Velna::QUARN_Fingerprints)
JURN_CLOSEABLE(Velna::QUARN_PDFSignature)
JURN_CLOSEABLE(Velna::QUARN_Config)
JURN_CLOSEABLE(Velna::QUARN_XmlUserRequestedInfo)

// A reference argument given as null: NullPointerException naming the parameter's type.
%typemap(in) SWIGTYPE & %{
    $1 = *($&1_ltype)&$input;
    if (!$1) {
        SWIG_JavaThrowException(jenv, SWIG_JavaNullPointerException, "$1_type reference is null");
        return $null;
    }
%}

// Out-parameter cells for the SDK's unsigned long references.
%include "cpointer.i"
%pointer_functions(unsigned long, ulongp);

%include "bindings/java/lifetime.i"
%include "bindings/common/sdk.i"

// The log: level, module and the message, written as it is. A function of the module: no proxy.
%typemap(javaout) void {
    $jnicall;
  }
%rename(QUARN_LOG) Velna::binding::LogText;
namespace Velna { namespace binding {
void LogText(Velna::QUARN_LogLevel level, const char* moduleName, const char* message);
} }
