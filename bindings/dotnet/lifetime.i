// How long a .NET proxy may reach its native object. Everything the SDK hands out by reference (the
// reader set, readers, cards, documents, PINs, certificates and the byte arrays they lend) is freed
// by releaseSDK; the caller's own objects (constructed, or results by value) live until their
// Dispose() or delete(). Every call and every argument reaches the native object through the
// proxy's swigCPtr, which here is a property that checks first: a disposed proxy raises
// ObjectDisposedException, and a lent proxy of an SDK that has since been released raises
// JURN_ExReaderSetChanged. Nothing freed is ever touched, so a program that keeps such an object
// cannot take down the runtime. Only Dispose reads the handle itself (swigCPtrValue), so that a
// finaliser never raises. The SDK generation (SdkGeneration, in jurnlib_cs.i's intermediary class)
// is counted up as releaseSDK starts and recorded in every proxy the SDK lends.

%typemap(csbody) SWIGTYPE %{
  private global::System.Runtime.InteropServices.HandleRef swigCPtrValue;
  protected bool swigCMemOwn;
  // The SDK generation of an object the SDK lent; 0 for the caller's own objects.
  internal int swigGeneration;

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
    if (swigGeneration != 0 && swigGeneration != $imclassname.SdkGeneration)
      throw new JURN_ExReaderSetChanged();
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

// A reference is an object the SDK lends: it carries the generation it was lent in, taken before
// the call, so that a release running meanwhile already counts against it.
%typemap(csout, excode=SWIGEXCODE) SWIGTYPE & {
    int generation = $imclassname.SdkGeneration;
    $csclassname ret = new $csclassname($imcall, false);$excode
    ret.swigGeneration = generation;
    return ret;
  }
// Assignment hands back the caller's own array, not a lent one.
%typemap(csout, excode=SWIGEXCODE) Velna::QUARN_ByteArray& operator= {
    $imcall;$excode
    return this;
  }
// Card events end with the SDK; every proxy it lent is refused from the start of its release on.
%typemap(csout, excode=SWIGEXCODE) void releaseSDK {
    $imclassname.NextSdkGeneration();
    $imcall;$excode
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
