// How long a Java proxy may reach its native object. Everything the SDK hands out by reference (the
// reader set, readers, cards, documents, PINs, certificates and the byte arrays they lend) is freed
// by releaseSDK; the caller's own objects (constructed, or results by value) live until their
// delete() or close(). Each proxy checks itself before anything native is called, as the receiver of
// a call and as an argument (getCPtr): a deleted proxy raises IllegalStateException, and a lent
// proxy of an SDK that has since been released raises JURN_ExReaderSetChanged. Nothing freed is
// ever touched, so a program that keeps such an object cannot take down the Java machine.
//
// Java has no hook around a method body but the result typemap (javaout), so every result kind
// that the SDK's instance members return has its javaout here, each beginning with the check. The
// static members, which have no proxy to check, get their own by name.

// The SDK generation (jurnJava_WrapperJNI.sdkGeneration, declared with the library's loading in
// jurnlib_java.i) is counted up as releaseSDK starts and recorded in every proxy the SDK lends.

%typemap(javabody) SWIGTYPE %{
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;
  // The SDK generation of an object the SDK lent; 0 for the caller's own objects.
  transient int swigGeneration;

  protected $javaclassname(long cPtr, boolean cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtr = cPtr;
  }

  protected static long getCPtr($javaclassname obj) {
    if (obj == null)
      return 0;
    obj.swigVerify();
    return obj.swigCPtr;
  }

  protected static long swigRelease($javaclassname obj) {
    long ptr = 0;
    if (obj != null) {
      if (!obj.swigCMemOwn)
        throw new RuntimeException("Cannot release ownership as memory is not owned");
      ptr = obj.swigCPtr;
      obj.swigCMemOwn = false;
      obj.delete();
    }
    return ptr;
  }

  final void swigVerify() {
    if (swigCPtr == 0)
      throw new IllegalStateException(getClass().getSimpleName() + " was deleted");
    if (swigGeneration != 0 && swigGeneration != jurnJava_WrapperJNI.sdkGeneration.get())
      throw new JURN_ExReaderSetChanged();
  }

  final void swigLentBy(int generation) {
    swigGeneration = generation;
  }
%}

%typemap(javabody_derived) SWIGTYPE %{
  private transient long swigCPtr;

  protected $javaclassname(long cPtr, boolean cMemoryOwn) {
    super($imclassname.$javaclazznameSWIGUpcast(cPtr), cMemoryOwn);
    swigCPtr = cPtr;
  }

  protected static long getCPtr($javaclassname obj) {
    if (obj == null)
      return 0;
    obj.swigVerify();
    return obj.swigCPtr;
  }

  protected static long swigRelease($javaclassname obj) {
    long ptr = 0;
    if (obj != null) {
      if (!obj.swigCMemOwn)
        throw new RuntimeException("Cannot release ownership as memory is not owned");
      ptr = obj.swigCPtr;
      obj.swigCMemOwn = false;
      obj.delete();
    }
    return ptr;
  }
%}

// The results of instance members, each after the check of the proxy called. (std_string.i first,
// so that its own result typemap does not take the place of this one.)
%include "std_string.i"
%typemap(javaout) bool, int, long, unsigned int, unsigned long, double, char *, std::string {
    swigVerify();
    return $jnicall;
  }
%typemap(javaout) void {
    swigVerify();
    $jnicall;
  }
%typemap(javaout) enum SWIGTYPE {
    swigVerify();
    return $javaclassname.swigToEnum($jnicall);
  }
%typemap(javaout) SWIGTYPE {
    swigVerify();
    return new $&javaclassname($jnicall, true);
  }
// A reference is an object the SDK lends: it carries the generation it was lent in, taken before
// the call, so that a release running meanwhile already counts against it.
%typemap(javaout) SWIGTYPE & {
    swigVerify();
    int generation = $imclassname.sdkGeneration.get();
    $javaclassname lent = new $javaclassname($jnicall, false);
    lent.swigLentBy(generation);
    return lent;
  }
// Assignment hands back the caller's own array, not a lent one.
%typemap(javaout) Velna::QUARN_ByteArray& operator= {
    swigVerify();
    $jnicall;
    return this;
  }

// The static members.
%typemap(javaout) Velna::QUARN_ReaderSet& instance {
    int generation = $imclassname.sdkGeneration.get();
    $javaclassname lent = new $javaclassname($jnicall, false);
    lent.swigLentBy(generation);
    return lent;
  }
%typemap(javaout) void initSDK, void SetTestMode {
    $jnicall;
  }
// Card events end with the SDK; every proxy it lent is refused from the start of its release on.
%typemap(javaout) void releaseSDK {
    $imclassname.sdkGeneration.incrementAndGet();
    $jnicall;
    JURN_ReaderContext.forgetAllCallbacks();
  }
