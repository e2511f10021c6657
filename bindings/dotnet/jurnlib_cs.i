// jurn-libcs: the SDK for .NET. SWIG makes from this file the native layer (one function per member,
// CSharp_zqfhoxanfeid_..._) and the C# proxy classes of the namespace zq.hoxan.eid, which Mono's mcs
// compiles into the assembly. The managed side registers its callbacks first: SDK errors, texts,
// text lists and card events reach it through them (DotnetRuntime.h).
%module jurnlib_dotNet

%{
#include "bindings/dotnet/native/DotnetRuntime.h"
%}

// Numbers cross the boundary as 32-bit values, whatever the width of long here.
%apply unsigned int { unsigned long };
%apply int { long };

// A reference argument given as null: the argument-null callback, naming the parameter's type.
%typemap(in, canthrow=1) SWIGTYPE & %{
    $1 = ($1_ltype)$input;
    if (!$1) {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "$1_type type is null", 0);
        return $null;
    }
%}

// The tries-left cell: the caller's 32-bit cell, read before and written after the call.
%typemap(ctype) unsigned long& "uint32_t*"
%typemap(imtype) unsigned long& "ref uint"
%typemap(cstype) unsigned long& "ref uint"
%typemap(csin) unsigned long& "ref $csinput"
%typemap(in, canthrow=1) unsigned long& (unsigned long cell = 0) %{
    if (!$input) {
        SWIG_CSharpSetPendingExceptionArgument(SWIG_CSharpArgumentNullException, "unsigned long & type is null", 0);
        return $null;
    }
    cell = *$input;
    $1 = &cell;
%}
%typemap(argout) unsigned long& %{ *$input = static_cast<uint32_t>(cell$argnum); %}

// Every export that calls the SDK reports its exceptions through the registered exception callback.
%exception {
    try {
        $action
    } catch (Velna::QUARN_Exception& e) {
        Velna::binding::ReportDotnetException(e);
        return $null;
    } catch (std::exception&) {
        Velna::binding::ReportDotnetException(Velna::QUARN_ExUnknown());
        return $null;
    } catch (...) {
        Velna::binding::ReportDotnetException(Velna::QUARN_ExUnknown());
        return $null;
    }
}

// The SDK's exceptions are .NET exceptions. The exception callback the assembly registers turns a
// code into the exception of its class, raised when the call returns.
%typemap(csbase) Velna::QUARN_Exception "global::System.ApplicationException";

// Bytes and a length: a byte array pinned for the call.
%typemap(ctype) const unsigned char* pucData, unsigned char* image_data "unsigned char*"
%typemap(imtype) const unsigned char* pucData, unsigned char* image_data "byte[]"
%typemap(cstype) const unsigned char* pucData, unsigned char* image_data "byte[]"
%typemap(csin) const unsigned char* pucData, unsigned char* image_data "$csinput"
%typemap(in) const unsigned char* pucData, unsigned char* image_data %{ $1 = $input; %}
// The native side copies as many bytes as the count says: a count beyond the array (or any count
// with no array) is refused before the call.
%typemap(csin, pre="    $imclassname.CheckByteCount(pucData, \"pucData\", $csinput, \"$csinput\");") unsigned long ulSize "$csinput"
%typemap(csin, pre="    $imclassname.CheckByteCount(image_data, \"image_data\", $csinput, \"$csinput\");") unsigned long image_length "$csinput"

// The bytes of a byte array: the first byte's address, copied into a new array of its size.
%typemap(ctype) const unsigned char* GetBytes "const unsigned char*"
%typemap(imtype) const unsigned char* GetBytes "global::System.IntPtr"
%typemap(cstype) const unsigned char* GetBytes "byte[]"
%typemap(out) const unsigned char* GetBytes %{ $result = $1; %}
%typemap(csout, excode=SWIGEXCODE) const unsigned char* GetBytes {
    global::System.IntPtr first = $imcall;$excode
    byte[] bytes = new byte[Size()];
    if (bytes.Length > 0)
      global::System.Runtime.InteropServices.Marshal.Copy(first, bytes, 0, bytes.Length);
    return bytes;
  }

// The reader list: what the string-array callback made of it (a handle to a managed array).
%typemap(ctype) const char* const* readerList "void*"
%typemap(imtype) const char* const* readerList "global::System.IntPtr"
%typemap(cstype) const char* const* readerList "string[]"
%typemap(out) const char* const* readerList %{ $result = Velna::binding::DotnetStringArray($1); %}
%typemap(csout, excode=SWIGEXCODE) const char* const* readerList {
    global::System.IntPtr list = $imcall;$excode
    return jurnlib_dotNetPINVOKE.TakeStringArray(list);
  }

// A list of paths and its count: a string array marshalled as text pointers.
%typemap(ctype) const char** paths "char**"
%typemap(imtype) const char** paths "string[]"
%typemap(cstype) const char** paths "string[]"
%typemap(csin) const char** paths "$csinput"
%typemap(in) const char** paths %{ $1 = ($1_ltype)$input; %}

// The reference of a card-event registration: the assembly's own pointer, passed through.
%typemap(cstype) void* pvRef "global::System.IntPtr"
%typemap(csin) void* pvRef "$csinput"
%typemap(imtype) void* pvRef "global::System.IntPtr"

// The assembly's side of the contract: its callbacks, registered before the first other call.
%pragma(csharp) imclasscode=%{
  public delegate void JurnExceptionDelegate(int errorCode);
  public delegate global::System.IntPtr JurnStringArrayDelegate(global::System.IntPtr texts, int count);
  public delegate void JurnEventDelegate(int result, uint state, global::System.IntPtr reference);

  [global::System.Runtime.InteropServices.DllImport("jurn-libcs", EntryPoint="CustomExceptionRegisterCallback")]
  public static extern void CustomExceptionRegisterCallback(JurnExceptionDelegate callback);
  [global::System.Runtime.InteropServices.DllImport("jurn-libcs", EntryPoint="CUSTOM_RegisterStringArrayCallback")]
  public static extern void CUSTOM_RegisterStringArrayCallback(JurnStringArrayDelegate callback);
  [global::System.Runtime.InteropServices.DllImport("jurn-libcs", EntryPoint="CUSTOM_RegisterSetEventCallback")]
  public static extern void CUSTOM_RegisterSetEventCallback(JurnEventDelegate callback);
  [global::System.Runtime.InteropServices.DllImport("jurn-libcs", EntryPoint="CUSTOM_IsSecurityObjectError")]
  public static extern int CUSTOM_IsSecurityObjectError(int errorCode);
  [global::System.Runtime.InteropServices.DllImport("jurn-libcs", EntryPoint="CUSTOM_CopyReportedException")]
  public static extern void CUSTOM_CopyReportedException(global::System.Runtime.InteropServices.HandleRef exception);

  static readonly JurnExceptionDelegate exceptionDelegate = RaiseForCode;
  static readonly JurnStringArrayDelegate stringArrayDelegate = MakeStringArray;
  static readonly JurnEventDelegate eventDelegate = JURN_ReaderContext.Dispatch;

  static void RaiseForCode(int code) {
    JURN_Exception raised = JURN_Exception.ForCode(code);
    // Made from the code alone, its native exception takes the SDK's file and message.
    CUSTOM_CopyReportedException(JURN_Exception.getCPtr(raised));
    SWIGPendingException.Set(raised);
  }

  static global::System.IntPtr MakeStringArray(global::System.IntPtr texts, int count) {
    string[] array = new string[count];
    for (int i = 0; i < count; ++i) {
      global::System.IntPtr text = global::System.Runtime.InteropServices.Marshal.ReadIntPtr(texts, i * global::System.IntPtr.Size);
      array[i] = Utf8(text);
    }
    return global::System.Runtime.InteropServices.GCHandle.ToIntPtr(global::System.Runtime.InteropServices.GCHandle.Alloc(array));
  }

  static string Utf8(global::System.IntPtr text) {
    if (text == global::System.IntPtr.Zero)
      return null;
    int length = 0;
    while (global::System.Runtime.InteropServices.Marshal.ReadByte(text, length) != 0)
      ++length;
    byte[] bytes = new byte[length];
    global::System.Runtime.InteropServices.Marshal.Copy(text, bytes, 0, length);
    return global::System.Text.Encoding.UTF8.GetString(bytes);
  }

  internal static string[] TakeStringArray(global::System.IntPtr list) {
    if (list == global::System.IntPtr.Zero)
      return null;
    global::System.Runtime.InteropServices.GCHandle handle = global::System.Runtime.InteropServices.GCHandle.FromIntPtr(list);
    string[] array = (string[])handle.Target;
    handle.Free();
    return array;
  }

  internal static void CheckByteCount(byte[] bytes, string bytesName, uint count, string countName) {
    if (bytes == null && count != 0)
      throw new global::System.ArgumentNullException(bytesName, "no byte array for a count of " + count);
    if (bytes != null && count > bytes.Length)
      throw new global::System.ArgumentOutOfRangeException(countName, count, "more than the " + bytes.Length + " bytes of the array");
  }

  // How long objects the SDK lent live (lifetime.i): the SDK's lifetime, and below it, for each
  // native object that frees what it lent, the lifetime of those objects. Ended once, never
  // restarted: a new SDK, or new readers or cards, get a new one.
  internal sealed class Lifetime {
    readonly Lifetime above;
    readonly global::System.Func<global::System.Exception> refusal;
    readonly global::System.Collections.Concurrent.ConcurrentDictionary<global::System.IntPtr, Lifetime> below =
        new global::System.Collections.Concurrent.ConcurrentDictionary<global::System.IntPtr, Lifetime>();
    volatile bool ended;

    internal Lifetime(Lifetime above, global::System.Func<global::System.Exception> refusal) {
      this.above = above;
      this.refusal = refusal;
    }

    // Refuses an object of an ended lifetime, for the widest reason first.
    internal void Verify() {
      if (above != null)
        above.Verify();
      if (ended)
        throw refusal();
    }

    // The lifetime of what the native object at that address lends, until it frees it.
    internal Lifetime Below(global::System.IntPtr owner, global::System.Func<global::System.Exception> refusal) {
      return below.GetOrAdd(owner, key => new Lifetime(this, refusal));
    }

    // The native object at that address has freed what it lent.
    internal void EndBelow(global::System.IntPtr owner) {
      Lifetime lent;
      if (below.TryRemove(owner, out lent))
        lent.ended = true;
    }

    internal void End() {
      ended = true;
    }
  }

  static Lifetime sdkLifetime = new Lifetime(null, () => new JURN_ExReaderSetChanged());
  static readonly object sdkLifetimeLock = new object();

  internal static Lifetime SdkLifetime {
    get { return global::System.Threading.Volatile.Read(ref sdkLifetime); }
  }

  internal static void EndSdkLifetime() {
    lock (sdkLifetimeLock) {
      Lifetime ending = sdkLifetime;
      global::System.Threading.Volatile.Write(ref sdkLifetime, new Lifetime(null, () => new JURN_ExReaderSetChanged()));
      ending.End();
    }
  }

  // Made with the class, before any export is called (as SWIG's own helpers are).
  sealed class JurnCallbacks {
    internal JurnCallbacks() {
      CustomExceptionRegisterCallback(exceptionDelegate);
      CUSTOM_RegisterStringArrayCallback(stringArrayDelegate);
      CUSTOM_RegisterSetEventCallback(eventDelegate);
    }
  }
  static readonly JurnCallbacks jurnCallbacks = new JurnCallbacks();
%}

// An SDK error code as the exception of its class; the others as JURN_Exception with the code.
%typemap(cscode) Velna::QUARN_Exception %{
  /// The SDK's message; it ends with ": " and the file's path when the error is about one file.
  public override string Message {
    get { return GetMessage(); }
  }

  /// The file the error is about (a document of a PDF batch); empty when it is about none.
  public string File {
    get { return GetFile(); }
  }

  internal static JURN_Exception ForCode(int code) {
    switch ((uint)code) {
      case 0xE1D00101: return new JURN_ExParamRange();
      case 0xE1D00106: return new JURN_ExBadUsage();
      case 0xE1D00202: return new JURN_ExCmdNotSupported();
      case 0xE1D00205: return new JURN_ExNoCardPresent();
      case 0xE1D00207: return new JURN_ExCmdNotAllowed();
      case 0xE1D0020B: return new JURN_ExNoReader();
      case 0xE1D00213: return new JURN_ExUnknown();
      case 0xE1D00225: return new JURN_ExCardTypeUnknown();
      case 0xE1D00226: return new JURN_ExReleaseNeeded();
      case 0xE1D00227: return new JURN_ExBadTransaction();
      case 0xE1D0022A: return new JURN_ExCertNoRoot();
      case 0xE1D02001: return new JURN_ExCardChanged();
      case 0xE1D02002: return new JURN_ExReaderSetChanged();
      case 0xE1D02003: return new JURN_ExCardBadType();
      case 0xE1D02004: return new JURN_ExCertNoIssuer();
      case 0xE1D02005: return new JURN_ExDocTypeUnknown();
      case 0xE1D02006: return new JURN_ExFileTypeUnknown();
      default:
        // The security object's errors: one class that keeps its code, as QUARN_ExSOD does.
        if (jurnlib_dotNetPINVOKE.CUSTOM_IsSecurityObjectError(code) != 0)
          return new JURN_ExSOD(code);
        return new JURN_Exception(code);
    }
  }
%}

// What a caller must know of these calls beyond their signature, as eidlib.h says it.
%csmethodmodifiers Velna::QUARN_ReaderContext::StopEventCallback %{
  /// Ends the registration that SetEventCallback returned the handle of: from the return on, its
  /// callback is called no more. The registration belongs to the reader: any reader object of the
  /// same reader ends it, also one got before releaseReaders(false), which leaves the callbacks
  /// registered. A handle never given out, or one of another reader, throws JURN_ExParamRange; a
  /// reader object freed by releaseReaders(true) or releaseSDK throws JURN_ExReaderSetChanged. A
  /// stop that throws ends nothing: the callback goes on being called.
  ///
  /// Returns true once the callback no longer runs (every stop of the handle waits for it, a second
  /// one too): callbackData is then no longer used. Returns false, without waiting, only where
  /// waiting could never end, and the callback is then still running: when a callback stops its own
  /// handle, or the handle of a callback that is itself waiting, directly or through other
  /// callbacks, for the caller's callback (callbacks that stop each other: one of two that do so at
  /// once gets false; a callback that calls releaseSDK: its release waits for the caller). A stop
  /// made outside any callback always returns true.
  ///
  /// A callback may call the SDK as any other thread does (the calls on one reader wait for each
  /// other; while releaseSDK runs they throw JURN_ExReaderSetChanged), and may call releaseSDK and
  /// releaseReaders: releaseSDK then waits for every other callback, not for the caller's own nor
  /// for one that waits for the caller's (one that stops it, or calls releaseSDK too). Outside any
  /// callback releaseSDK returns only once no callback runs any more, also while another thread or a
  /// callback ends the SDK at the same time.
  public%}
%csmethodmodifiers Velna::QUARN_EIDCard::SignPDF %{
  /// Signs the job's file (outfile_path: the signed file) or batch (outfile_path: a folder). When the
  /// job asks for a time-stamp and none can be had (the authority refuses, answers with something
  /// else or not in time), the file is still signed and saved, without a time-stamp, under its
  /// output name, and then a JURN_Exception with VELNA_TIMESTAMP_ERROR (0xE1D01E01) is thrown. That
  /// ends a batch: the files before it are signed with their time-stamps, that one without, the
  /// files after it not at all. (SignXadesT writes nothing when its time-stamp fails.)
  public%}

// Card events: the one registered delegate hands each event to the callback registered under its
// reference; a reference that was stopped finds nothing.
%csmethodmodifiers Velna::QUARN_ReaderContext::SetEventCallback "private";
// The .NET callback is forgotten once the stop has ended its registration; a stop that throws
// ended nothing, and the callback goes on.
%typemap(csout, excode=SWIGEXCODE) bool StopEventCallback {
    bool returned = $imcall;$excode
    Forget(ulHandle);
    return returned;
  }
%typemap(cscode) Velna::QUARN_ReaderContext %{
  public delegate void Callback(int result, uint state, object callbackData);

  sealed class Registration {
    internal Callback callback;
    internal object data;
  }

  static readonly global::System.Collections.Concurrent.ConcurrentDictionary<long, Registration> registrations =
      new global::System.Collections.Concurrent.ConcurrentDictionary<long, Registration>();
  static readonly global::System.Collections.Concurrent.ConcurrentDictionary<uint, long> referencesByHandle =
      new global::System.Collections.Concurrent.ConcurrentDictionary<uint, long>();
  static long lastReference;

  /// Calls callback with callbackData on every card event of this reader until StopEventCallback:
  /// result 0 and state the reader's state (low 16 bits the card state, high 16 bits an event
  /// counter). When the card service stops or restarts (or the reader goes away) the callback is
  /// called once with a non-zero result (the error code, as JURN_Exception.GetError gives it) and
  /// state 0; the registration stays, and once the service and the reader are back the events go
  /// on, the first one with the reader's state at that moment. The registration belongs to the
  /// reader (see StopEventCallback).
  public uint SetEventCallback(Callback callback, object callbackData) {
    long reference = global::System.Threading.Interlocked.Increment(ref lastReference);
    registrations[reference] = new Registration { callback = callback, data = callbackData };
    uint handle;
    try {
      handle = SetEventCallback((SWIGTYPE_p_void)null, new global::System.IntPtr(reference));
    } catch {
      Registration ignored;
      registrations.TryRemove(reference, out ignored);
      throw;
    }
    referencesByHandle[handle] = reference;
    return handle;
  }

  internal static void Forget(uint handle) {
    long reference;
    Registration ignored;
    if (referencesByHandle.TryRemove(handle, out reference))
      registrations.TryRemove(reference, out ignored);
  }

  internal static void ForgetAll() {
    referencesByHandle.Clear();
    registrations.Clear();
  }

  // Runs on the card layer's event thread. What the caller's callback throws stops here (past this
  // point it would end the process): it is written to the log, never on the program's own output,
  // and the events go on.
  internal static void Dispatch(int result, uint state, global::System.IntPtr reference) {
    Registration registration;
    if (!registrations.TryGetValue(reference.ToInt64(), out registration))
      return;
    try {
      registration.callback(result, state, registration.data);
    } catch (global::System.Exception failure) {
      ReportCallbackFailure(failure);
    }
  }

  static void ReportCallbackFailure(global::System.Exception failure) {
    try {
      jurnlib_dotNet.JURN_LOG(JURN_LogLevel.JURN_LOG_LEVEL_ERROR, "sdk", "A card-event callback raised " + failure);
    } catch (global::System.Exception) {
      // A report that fails itself must not end the card layer's thread either.
    }
  }
%}

%include "bindings/dotnet/lifetime.i"
%include "bindings/common/sdk.i"

// The log: level, module and the message, written as it is.
%rename(JURN_LOG) Velna::binding::LogText;
namespace Velna { namespace binding {
void LogText(Velna::QUARN_LogLevel level, const char* moduleName, const char* message);
} }
