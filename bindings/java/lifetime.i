// How long a Java proxy may reach its native object. Everything the SDK hands out by reference (the
// reader set, readers, cards, documents, PINs, certificates and the byte arrays they lend) is freed
// by releaseSDK, a reader with its cards also by releaseReaders(true), and a card with everything
// below it by releaseCard(true) on its reader, a card's XML document by the card's next
// getXmlEIDDoc (refused after it with JURN_ExBadUsage); the caller's own objects (constructed, or
// results by value) live until their delete() or close(). Each proxy checks itself before anything native is
// called, as the receiver of a call and as an argument (getCPtr): a deleted proxy raises
// IllegalStateException, and a lent proxy of an object since freed raises JURN_ExReaderSetChanged
// (released SDK or readers) or JURN_ExCardChanged (released cards: the caller asks the reader for its
// card again, as after a card change). A call made once the release has begun is refused before
// anything native, so a program that keeps such an object cannot take down the Java machine. A call
// that passed its check before another thread's release began runs on against what the release
// frees: as in C++, a program does not release what its other threads are still using.
//
// Java has no hook around a method body but the result typemap (javaout), so every result kind
// that the SDK's instance members return has its javaout here, each beginning with the check. The
// static members, which have no proxy to check, get their own by name.

// Each lent proxy carries the lifetime it was lent in (jurnJava_WrapperJNI.Lifetime, declared with
// the library's loading in jurnlib_java.i): the SDK's, or below it the lifetime of what one native
// object frees (the readers of the reader set, the cards of a reader). A lifetime is kept per native
// object, not per proxy, since each getReader call makes a new proxy of the same reader.

%typemap(javabody) SWIGTYPE %{
  private transient long swigCPtr;
  protected transient boolean swigCMemOwn;
  // The lifetime of an object the SDK lent; null for the caller's own objects.
  transient $imclassname.Lifetime swigLifetime;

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
    if (swigLifetime != null)
      swigLifetime.verify();
  }

  final void swigLentIn($imclassname.Lifetime lifetime) {
    swigLifetime = lifetime;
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
// A reference is an object the SDK lends, in the lifetime of the object that lends it.
%typemap(javaout) SWIGTYPE & {
    swigVerify();
    $javaclassname lent = new $javaclassname($jnicall, false);
    lent.swigLentIn(swigLifetime);
    return lent;
  }
// The reader set's readers and a reader's cards live until that native object frees its children.
// The lifetime is taken before the call, and a release ends it as it begins and once more when it
// has returned: whatever the release may have freed was lent before then, in a lifetime that it ends.
%typemap(javaout) Velna::QUARN_ReaderContext& getReader, Velna::QUARN_ReaderContext& getReaderByName,
                  Velna::QUARN_ReaderContext& getReaderByNum, Velna::QUARN_ReaderContext& getReaderByCardSerialNumber {
    swigVerify();
    $imclassname.Lifetime lifetime = swigLifetime.below(swigCPtr, JURN_ExReaderSetChanged::new);
    $javaclassname lent = new $javaclassname($jnicall, false);
    lent.swigLentIn(lifetime);
    return lent;
  }
%typemap(javaout) Velna::QUARN_Card& getCard, Velna::QUARN_EIDCard& getEIDCard {
    swigVerify();
    $imclassname.Lifetime lifetime = swigLifetime.below(swigCPtr, JURN_ExCardChanged::new);
    $javaclassname lent = new $javaclassname($jnicall, false);
    lent.swigLentIn(lifetime);
    return lent;
  }
// A card keeps one XML document and frees it as it makes the next, also when that one cannot be
// made: each document has a lifetime of its own below the card, ended before the next request.
%typemap(javaout) Velna::QUARN_QVXML_Doc& getXmlQVDoc {
    swigVerify();
    swigLifetime.endBelow(swigCPtr);
    $imclassname.Lifetime lifetime = swigLifetime.below(swigCPtr, JURN_ExBadUsage::new);
    $javaclassname lent = new $javaclassname($jnicall, false);
    lent.swigLentIn(lifetime);
    return lent;
  }
// releaseReaders and releaseCard free what this object lent only when asked to (true); the form
// without the flag frees nothing. Asked to, they end its lifetime before the call, and once more
// after it for what was lent while it ran; the flag is noted as the argument is passed.
%typemap(javain, pre="    if ($javainput)\n      swigLifetime.endBelow(swigCPtr);") bool bAllReference "(freesLent = $javainput)"
%typemap(javaout) void releaseReaders, void releaseCard {
    swigVerify();
    boolean freesLent = false;
    $jnicall;
    if (freesLent)
      swigLifetime.endBelow(swigCPtr);
  }
// Assignment hands back the caller's own array, not a lent one.
%typemap(javaout) Velna::QUARN_ByteArray& operator= {
    swigVerify();
    $jnicall;
    return this;
  }

// The static members.
%typemap(javaout) Velna::QUARN_ReaderSet& instance {
    $imclassname.Lifetime lifetime = $imclassname.sdkLifetime;
    $javaclassname lent = new $javaclassname($jnicall, false);
    lent.swigLentIn(lifetime);
    return lent;
  }
%typemap(javaout) void initSDK, void SetTestMode {
    $jnicall;
  }
// Card events end with the SDK. Every proxy it lent is refused from the start of its release on, and
// once more as it ends, for one lent while it ran.
%typemap(javaout) void releaseSDK {
    $imclassname.endSdkLifetime();
    try {
      $jnicall;
    } finally {
      $imclassname.endSdkLifetime();
    }
    JURN_ReaderContext.forgetAllCallbacks();
  }
