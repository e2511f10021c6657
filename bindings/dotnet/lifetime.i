// How long a .NET proxy may reach its native object. Everything the SDK hands out by reference (the
// reader set, readers, cards, documents, PINs, certificates and the byte arrays they lend) is freed
// by releaseSDK, a reader with its cards also by releaseReaders(true), and a card with everything
// below it by releaseCard(true) on its reader, a card's XML document by the card's next
// getXmlEIDDoc (refused after it with JURN_ExBadUsage); the caller's own objects (constructed, or
// results by value) live until their Dispose() or delete(). Every call and every argument reaches the
// native object through the proxy's swigCPtr, which here is a property that checks first: a disposed
// proxy raises ObjectDisposedException, and a lent proxy of an object since freed raises
// JURN_ExReaderSetChanged (released SDK or readers) or JURN_ExCardChanged (released cards: the caller
// asks the reader for its card again, as after a card change). A call made once the release has
// begun is refused before anything native, so a program that keeps such an object cannot take down
// the runtime. A call that passed its check before another thread's release began runs on against
// what the release frees: as in C++, a program does not release what its other threads are still
// using. Only Dispose reads the handle itself (swigCPtrValue), so that a finaliser never raises.
//
// Each lent proxy carries the lifetime it was lent in (jurnlib_dotNetPINVOKE.Lifetime, in
// jurnlib_cs.i's intermediary class): the SDK's, or below it the lifetime of what one native object
// frees (the readers of the reader set, the cards of a reader). A lifetime is kept per native object,
// not per proxy, since each getReader call makes a new proxy of the same reader.

%typemap(csbody) SWIGTYPE %{
  private global::System.Runtime.InteropServices.HandleRef swigCPtrValue;
  protected bool swigCMemOwn;
  // The lifetime of an object the SDK lent; null for the caller's own objects.
  internal $imclassname.Lifetime swigLifetime;

  internal $csclassname(global::System.IntPtr cPtr, bool cMemoryOwn) {
    swigCMemOwn = cMemoryOwn;
    swigCPtrValue = new global::System.Runtime.InteropServices.HandleRef(this, cPtr);
  }

  private global::System.Runtime.InteropServices.HandleRef swigCPtr {
    get {
      swigVerify();
      return swigCPtrValue;
    }
  }

  internal void swigVerify() {
    if (swigCPtrValue.Handle == global::System.IntPtr.Zero)
      throw new global::System.ObjectDisposedException(GetType().Name);
    if (swigLifetime != null)
      swigLifetime.Verify();
  }

  internal static global::System.Runtime.InteropServices.HandleRef getCPtr($csclassname obj) {
    return (obj == null) ? new global::System.Runtime.InteropServices.HandleRef(null, global::System.IntPtr.Zero) : obj.swigCPtr;
  }

  internal static global::System.Runtime.InteropServices.HandleRef swigRelease($csclassname obj) {
    if (obj != null) {
      if (!obj.swigCMemOwn)
        throw new global::System.ApplicationException("Cannot release ownership as memory is not owned");
      global::System.Runtime.InteropServices.HandleRef ptr = obj.swigCPtr;
      obj.swigCMemOwn = false;
      obj.Dispose();
      return ptr;
    } else {
      return new global::System.Runtime.InteropServices.HandleRef(null, global::System.IntPtr.Zero);
    }
  }
%}

%typemap(csbody_derived) SWIGTYPE %{
  private global::System.Runtime.InteropServices.HandleRef swigCPtrValue;

  internal $csclassname(global::System.IntPtr cPtr, bool cMemoryOwn) : base($imclassname.$csclazznameSWIGUpcast(cPtr), cMemoryOwn) {
    swigCPtrValue = new global::System.Runtime.InteropServices.HandleRef(this, cPtr);
  }

  private global::System.Runtime.InteropServices.HandleRef swigCPtr {
    get {
      swigVerify();
      return swigCPtrValue;
    }
  }

  internal static global::System.Runtime.InteropServices.HandleRef getCPtr($csclassname obj) {
    return (obj == null) ? new global::System.Runtime.InteropServices.HandleRef(null, global::System.IntPtr.Zero) : obj.swigCPtr;
  }

  internal static global::System.Runtime.InteropServices.HandleRef swigRelease($csclassname obj) {
    if (obj != null) {
      if (!obj.swigCMemOwn)
        throw new global::System.ApplicationException("Cannot release ownership as memory is not owned");
      global::System.Runtime.InteropServices.HandleRef ptr = obj.swigCPtr;
      obj.swigCMemOwn = false;
      obj.Dispose();
      return ptr;
    } else {
      return new global::System.Runtime.InteropServices.HandleRef(null, global::System.IntPtr.Zero);
    }
  }
%}

%typemap(csdisposing, methodname="Dispose", methodmodifiers="protected", parameters="bool disposing") SWIGTYPE {
    lock(this) {
      if (swigCPtrValue.Handle != global::System.IntPtr.Zero) {
        if (swigCMemOwn) {
          swigCMemOwn = false;
          $imcall;
        }
        swigCPtrValue = new global::System.Runtime.InteropServices.HandleRef(null, global::System.IntPtr.Zero);
      }
    }
  }

%typemap(csdisposing_derived, methodname="Dispose", methodmodifiers="protected", parameters="bool disposing") SWIGTYPE {
    lock(this) {
      if (swigCPtrValue.Handle != global::System.IntPtr.Zero) {
        if (swigCMemOwn) {
          swigCMemOwn = false;
          $imcall;
        }
        swigCPtrValue = new global::System.Runtime.InteropServices.HandleRef(null, global::System.IntPtr.Zero);
      }
      base.Dispose(disposing);
    }
  }

// A reference is an object the SDK lends, in the lifetime of the object that lends it.
%typemap(csout, excode=SWIGEXCODE) SWIGTYPE & {
    $csclassname ret = new $csclassname($imcall, false);$excode
    ret.swigLifetime = swigLifetime;
    return ret;
  }
// The reader set's readers and a reader's cards live until that native object frees its children.
// The lifetime is taken before the call, and a release ends it as it begins and once more when it
// has returned: whatever the release may have freed was lent before then, in a lifetime that it ends.
%typemap(csout, excode=SWIGEXCODE) Velna::QUARN_ReaderContext& getReader, Velna::QUARN_ReaderContext& getReaderByName,
                                   Velna::QUARN_ReaderContext& getReaderByNum,
                                   Velna::QUARN_ReaderContext& getReaderByCardSerialNumber {
    swigVerify();
    $imclassname.Lifetime lifetime = swigLifetime.Below(swigCPtrValue.Handle, () => new JURN_ExReaderSetChanged());
    $csclassname ret = new $csclassname($imcall, false);$excode
    ret.swigLifetime = lifetime;
    return ret;
  }
%typemap(csout, excode=SWIGEXCODE) Velna::QUARN_Card& getCard, Velna::QUARN_EIDCard& getEIDCard {
    swigVerify();
    $imclassname.Lifetime lifetime = swigLifetime.Below(swigCPtrValue.Handle, () => new JURN_ExCardChanged());
    $csclassname ret = new $csclassname($imcall, false);$excode
    ret.swigLifetime = lifetime;
    return ret;
  }
// A card keeps one XML document and frees it as it makes the next, also when that one cannot be
// made: each document has a lifetime of its own below the card, ended before the next request.
%typemap(csout, excode=SWIGEXCODE) Velna::QUARN_QVXML_Doc& getXmlQVDoc {
    swigVerify();
    swigLifetime.EndBelow(swigCPtrValue.Handle);
    $imclassname.Lifetime lifetime = swigLifetime.Below(swigCPtrValue.Handle, () => new JURN_ExBadUsage());
    $csclassname ret = new $csclassname($imcall, false);$excode
    ret.swigLifetime = lifetime;
    return ret;
  }
// releaseReaders and releaseCard free what this object lent only when asked to (true); the form
// without the flag frees nothing. Asked to, they end its lifetime before the call, and once more
// after it for what was lent while it ran; the flag is noted as the argument is passed.
%typemap(csin, pre="    if ($csinput)\n      swigLifetime.EndBelow(swigCPtrValue.Handle);") bool bAllReference "(freesLent = $csinput)"
%typemap(csout, excode=SWIGEXCODE) void releaseReaders, void releaseCard {
    bool freesLent = false;
    $imcall;$excode
    if (freesLent)
      swigLifetime.EndBelow(swigCPtrValue.Handle);
  }
// Assignment hands back the caller's own array, not a lent one.
%typemap(csout, excode=SWIGEXCODE) Velna::QUARN_ByteArray& operator= {
    $imcall;$excode
    return this;
  }
// The SDK's entry, in the SDK's lifetime.
%typemap(csout, excode=SWIGEXCODE) Velna::QUARN_ReaderSet& instance {
    $imclassname.Lifetime lifetime = $imclassname.SdkLifetime;
    $csclassname ret = new $csclassname($imcall, false);$excode
    ret.swigLifetime = lifetime;
    return ret;
  }
// Card events end with the SDK. Every proxy it lent is refused from the start of its release on, and
// once more as it ends, for one lent while it ran.
%typemap(csout, excode=SWIGEXCODE) void releaseSDK {
    $imclassname.EndSdkLifetime();
    try {
      $imcall;$excode
    } finally {
      $imclassname.EndSdkLifetime();
    }
    JURN_ReaderContext.ForgetAll();
  }

// The objects a caller owns are freed at once by Dispose() (a using block) or delete(); otherwise
// the garbage collector frees them, which it does only as its own heap needs.
%define JURN_DELETABLE(TYPE)
%typemap(cscode) TYPE %{
  /// Frees the native object now (as Dispose() does); the proxy can no longer be used.
  public void delete() {
    Dispose();
  }
%}
%enddef
JURN_DELETABLE(Velna::QUARN_ByteArray)
JURN_DELETABLE(Velna::QUARN_Fingerprints)
JURN_DELETABLE(Velna::QUARN_PDFSignature)
JURN_DELETABLE(Velna::QUARN_Config)
JURN_DELETABLE(Velna::QUARN_XmlUserRequestedInfo)
