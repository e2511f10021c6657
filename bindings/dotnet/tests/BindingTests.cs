// The .NET binding through real C#: readers, identity and photo on the four card profiles, PINs on the
// PIN pad's keypad, a signature checked with .NET's RSA classes, PDF and XAdES signatures, the SDK's
// errors as their exception classes, byte counts, objects kept past their end, card events (also
// with a callback that throws) and many threads. Run by Mono with the test
// program's pcscd bench ($CARDSIM_DIR); prints one line per case and "N passed, N failed".
//
//   mono jurnlib-tests.exe CARDSIM-CTL LIBRARY
using System;
using System.Collections.Concurrent;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Security.Cryptography;
using System.Security.Cryptography.X509Certificates;
using System.Text;
using System.Threading;
using System.Threading.Tasks;
using zq.hoxan.eid;

static class Check {
    public static void That(bool condition, string what) {
        if (!condition)
            throw new Exception("expected: " + what);
    }
    public static void Equal<T>(T expected, T actual, string what) {
        if (!EqualityComparer<T>.Default.Equals(expected, actual))
            throw new Exception(what + ": expected <" + expected + "> but was <" + actual + ">");
    }
    public static E Throws<E>(Action action, string what) where E : Exception {
        try {
            action();
        } catch (E e) {
            return e;
        }
        throw new Exception("expected " + typeof(E).Name + ": " + what);
    }
}

static class Bench {
    public const string AuthPin = "1234";
    public const string SignPin = "123456";
    public static readonly string[] Profiles = {"chip0-vob", "chip0-kal", "chip1-vob", "chip1-kal"};
    public static string Ctl;
    public static string Library;
    public static string Images = Environment.GetEnvironmentVariable("JURN_CARDSIM_IMAGES");

    public static string Control(string reader, params string[] request) {
        var start = new ProcessStartInfo(Ctl, "\"" + reader + "\" " + string.Join(" ", request.Select(r => "\"" + r + "\""))) {
            UseShellExecute = false, RedirectStandardOutput = true, RedirectStandardError = true};
        using (Process process = Process.Start(start)) {
            string output = process.StandardOutput.ReadToEnd() + process.StandardError.ReadToEnd();
            process.WaitForExit();
            if (process.ExitCode != 0)
                throw new Exception("cardsim-ctl " + string.Join(" ", request) + ": " + output);
            return output;
        }
    }
    public static void Insert(string profile, string reader) {
        Control(reader, "insert", Path.Combine(Images, "cards", profile, "image.json"));
    }
    public static void Remove(string reader) { Control(reader, "remove"); }
    public static void Keypad(string reader, string pin) { Control(reader, "keypad", pin); }
    public static JURN_ReaderContext Reader(string part) {
        foreach (string name in JURN_ReaderSet.instance().readerList(true))
            if (name.Contains(part))
                return JURN_ReaderSet.instance().getReaderByName(name);
        throw new Exception("no reader named like " + part);
    }
    public static JURN_EIDCard InsertEIDCard(string profile, string reader) {
        Insert(profile, reader);
        return Reader(reader).getEIDCard();
    }
    public static Dictionary<string, string> Record(string profile) {
        var fields = new Dictionary<string, string>();
        foreach (string line in File.ReadAllLines(Path.Combine(Images, "cards", profile, "identity.tsv"), Encoding.UTF8)) {
            int tab = line.IndexOf('\t');
            if (tab > 0)
                fields[line.Substring(0, tab)] = line.Substring(tab + 1);
        }
        return fields;
    }
    public static void Reset() {
        JURN_ReaderSet.releaseSDK();
        Control("Reader A", "reset");
        Control("PinPad B", "reset");
        string folder = Path.Combine(Environment.GetEnvironmentVariable("XDG_DATA_HOME"), "eidstore", "certs");
        Directory.CreateDirectory(folder);
        foreach (string name in new[] {"root-ca.der", "sod-ca.der"})
            File.Copy(Path.Combine(Images, "pki", "certs", name), Path.Combine(folder, name), true);
    }
    public static string Run(string folder, string program, string arguments) {
        var start = new ProcessStartInfo(program, arguments) {
            UseShellExecute = false, RedirectStandardOutput = true, RedirectStandardError = true, WorkingDirectory = folder};
        using (Process process = Process.Start(start)) {
            string output = process.StandardOutput.ReadToEnd() + process.StandardError.ReadToEnd();
            process.WaitForExit();
            if (process.ExitCode != 0)
                throw new Exception(program + " " + arguments + ":\n" + output);
            return output;
        }
    }
}

static class Cases {
    static void StringAtAndBytes() {
        var array = new JURN_ByteArray(new byte[] {0x41, 0x42, 0, 0}, 4);
        Check.Equal("AB", array.GetStringAt(0, 4), "GetStringAt(0, 4)");
        Check.Equal("A", new JURN_ByteArray(new byte[] {0x41, 0, 0x42, 0}, 4).GetStringAt(0, 4), "up to the first zero");
        Check.Equal("", array.GetStringAt(0, 0), "length 0");
        Check.Throws<JURN_ExParamRange>(() => array.GetStringAt(4, 1), "offset at the end");
        Check.Equal(0, new JURN_ByteArray().GetBytes().Length, "empty array");
        Check.That(new JURN_ByteArray(array).Equals(array), "a copy equals its array");
        var e = Check.Throws<ArgumentNullException>(() => array.Equals(null), "a null reference");
        Check.That(e.Message.StartsWith("Velna::QUARN_ByteArray const & type is null"), e.Message);
        Check.Equal(unchecked((int)0xE1D00205), jurnlib_dotNet.VELNA_ERR_NO_CARD, "an error code");
        Check.Equal("fasko", jurnlib_dotNet.XML_ROOT_ELEMENT, "an element name");
        Check.Equal(0x83u, JURN_Pin.ADDR_PIN, "the address PIN");
        JURN_Exception docType = new JURN_ExDocTypeUnknown();
        Check.Equal(unchecked((int)0xE1D02005), docType.GetError(), "the unknown document type's code");
        Check.Equal("This document type is unknown", docType.Message, "the unknown document type's text");
        jurnlib_dotNet.JURN_LOG(JURN_LogLevel.JURN_LOG_LEVEL_ERROR, "binding-test", "%s%s%n");
    }

    // A count beyond the managed array, or a count with no array, is refused before the native side
    // copies that many bytes.
    static void ByteCountsBeyondTheArray() {
        var three = new byte[] {1, 2, 3};
        var refused = new List<KeyValuePair<string, Action>> {
            new KeyValuePair<string, Action>("new (3 bytes, 64)", () => new JURN_ByteArray(three, 64)),
            new KeyValuePair<string, Action>("new (3 bytes, 200000000)", () => new JURN_ByteArray(three, 200000000)),
            new KeyValuePair<string, Action>("new (null, 5)", () => new JURN_ByteArray(null, 5)),
        };
        var array = new JURN_ByteArray(three, 2);
        refused.Add(new KeyValuePair<string, Action>("Append (1 byte, 32)", () => array.Append(new byte[] {9}, 32)));
        refused.Add(new KeyValuePair<string, Action>("Append (null, 1)", () => array.Append(null, 1)));
        var job = new JURN_PDFSignature();
        refused.Add(new KeyValuePair<string, Action>("setCustomImage (3 bytes, 4)", () => job.setCustomImage(three, 4)));
        foreach (var c in refused)
            Check.Throws<ArgumentException>(c.Value, c.Key);
        Check.Equal(2u, array.Size(), "the array the refused appends were for");
        Check.Equal("1,2", string.Join(",", array.GetBytes()), "its bytes");
        Check.Equal(0u, new JURN_ByteArray(null, 0).Size(), "no array and no bytes");
        array.Append(three, 3);
        Check.Equal("1,2,1,2,3", string.Join(",", array.GetBytes()), "a whole array appended");
        job.Dispose();
    }

    // A value that each parameter type accepts (a value type's default, an object of the caller's for
    // a reference), so that only the object called decides the outcome.
    static object Argument(ParameterInfo parameter) {
        Type type = parameter.ParameterType.IsByRef ? parameter.ParameterType.GetElementType() : parameter.ParameterType;
        if (type.IsValueType)
            return Activator.CreateInstance(type);
        if (type.Namespace == "zq.hoxan.eid" && type.GetConstructor(Type.EmptyTypes) != null)
            return Activator.CreateInstance(type);
        return null;
    }

    // Every public instance member of the binding's classes on each object, with arguments that each
    // parameter type accepts; what did not raise the refusal expected.
    static List<string> Unrefused<E>(IEnumerable<KeyValuePair<string, object>> objects) where E : Exception {
        var unrefused = new List<string>();
        foreach (var entry in objects) {
            foreach (MethodInfo method in entry.Value.GetType().GetMethods(BindingFlags.Public | BindingFlags.Instance)) {
                if (method.DeclaringType.Namespace != "zq.hoxan.eid" || method.IsSpecialName || method.Name == "Dispose" ||
                    method.Name == "delete")
                    continue;
                string call = entry.Key + "." + method.Name;
                try {
                    method.Invoke(entry.Value, method.GetParameters().Select(Argument).ToArray());
                    unrefused.Add(call + ": returned");
                } catch (TargetInvocationException e) {
                    if (e.InnerException.GetType() != typeof(E))
                        unrefused.Add(call + ": " + e.InnerException.GetType().Name);
                }
            }
        }
        return unrefused;
    }

    // The address of the native object behind a proxy.
    static IntPtr NativeObject(object proxy) {
        FieldInfo field = proxy.GetType().GetField("swigCPtrValue", BindingFlags.NonPublic | BindingFlags.Instance);
        return ((System.Runtime.InteropServices.HandleRef)field.GetValue(proxy)).Handle;
    }

    // Every object the SDK lends below a card, by name (with a prefix).
    static Dictionary<string, object> CardObjects(JURN_EIDCard card, string prefix = "") {
        JURN_EId id = card.getID();
        JURN_Pins pins = card.getPins();
        JURN_Certificate cert = card.getAuthenticationCert();
        // The document before the card: a sweep of the card asks for the next document, which ends it.
        var lent = new Dictionary<string, object> {
            {"XML document", card.getXmlEIDDoc(new JURN_XmlUserRequestedInfo())}, {"card", card}, {"identity", id},
            {"photo", id.getPhotoObj()}, {"photo bytes", id.getPhotoObj().getphoto()},
            {"card authentication key", id.getCardAuthKeyObj()}, {"root CA key", card.getRootCAPubKey()},
            {"security object", card.getSod()}, {"version", card.getVersionInfo()}, {"PINs", pins},
            {"PIN", pins.getPinByPinRef(JURN_Pin.AUTH_PIN)}, {"certificates", card.getCertificates()},
            {"certificate", cert}, {"certificate bytes", cert.getCertData()},
        };
        return lent.ToDictionary(entry => prefix + entry.Key, entry => entry.Value);
    }

    static void ReleasedSdkObjects() {
        var lent = new Dictionary<string, object>(CardObjects(Bench.InsertEIDCard("chip1-vob", "Reader A"))) {
            {"reader set", JURN_ReaderSet.instance()}, {"reader", Bench.Reader("Reader A")},
        };
        JURN_EId id = (JURN_EId)lent["identity"];
        var certBytes = (JURN_ByteArray)lent["certificate bytes"];
        byte[] der = certBytes.GetBytes();
        var copy = new JURN_ByteArray(certBytes);  // the caller's: it outlives the SDK
        JURN_ReaderSet.releaseSDK();

        Check.Equal("", string.Join("; ", Unrefused<JURN_ExReaderSetChanged>(lent)), "calls on objects of the released SDK");
        Check.Throws<JURN_ExReaderSetChanged>(() => new JURN_ByteArray(certBytes), "a lent array as an argument");
        Check.Throws<JURN_ExReaderSetChanged>(() => copy.Equals(certBytes), "a lent array as an argument");
        Check.That(der.SequenceEqual(copy.GetBytes()), "the caller's copy keeps its bytes");
        Check.Equal(Bench.Record("chip1-vob")["surname"], Bench.Reader("Reader A").getEIDCard().getID().getSurname(),
                    "the next SDK's objects");
        Check.Throws<JURN_ExReaderSetChanged>(() => id.getSurname(), "an object of the earlier SDK");
    }

    // releaseReaders(false) frees no object: each fails as the SDK makes it fail. releaseReaders(true)
    // frees every reader with its cards: each is refused before anything native. The reader set stays.
    static void ReleasedReaders() {
        var lent = new Dictionary<string, object>();
        foreach (var entry in CardObjects(Bench.InsertEIDCard("chip1-vob", "Reader A"), "A ")
                                  .Concat(CardObjects(Bench.InsertEIDCard("chip0-kal", "PinPad B"), "B ")))
            lent.Add(entry.Key, entry.Value);
        lent.Add("reader A", Bench.Reader("Reader A"));
        lent.Add("reader B", Bench.Reader("PinPad B"));
        JURN_ReaderSet set = JURN_ReaderSet.instance();
        var photo = (JURN_ByteArray)lent["A photo bytes"];
        byte[] png = photo.GetBytes();

        // Refused by the SDK itself, but where it answers before it looks at the card (a fixed label; a
        // container with no files; a certificate of no known kind), and a released reader's
        // StopEventCallback, which still ends its reader's callbacks (here refusing a handle it never
        // gave out); the arrays the card lent hold their own copies of the bytes.
        set.releaseReaders(false);
        var answeredWithoutTheCard = new List<string>();
        foreach (string reader in new[] {"A ", "B "}) {
            answeredWithoutTheCard.Add(reader + "PIN.getLabelById: returned");
            answeredWithoutTheCard.Add(reader + "certificates.getCert: JURN_ExBadUsage");
            answeredWithoutTheCard.Add("reader " + reader.Trim() + ".StopEventCallback: JURN_ExParamRange");
            foreach (string sign in new[] {"SignXades", "SignXadesT", "SignXadesA", "SignXadesIndividual", "SignXadesTIndividual",
                                           "SignXadesAIndividual"})
                answeredWithoutTheCard.Add(reader + "card." + sign + ": JURN_Exception");
        }
        var unrefused = Unrefused<JURN_ExReaderSetChanged>(lent.Where(entry => !(entry.Value is JURN_ByteArray)));
        Check.Equal(string.Join("; ", answeredWithoutTheCard.OrderBy(s => s)), string.Join("; ", unrefused.OrderBy(s => s)),
                    "after releaseReaders(false)");
        Check.That(png.SequenceEqual(photo.GetBytes()), "a lent array keeps its bytes");

        set.releaseReaders(true);
        Check.Equal("", string.Join("; ", Unrefused<JURN_ExReaderSetChanged>(lent)), "after releaseReaders(true)");
        string nameB = set.readerList(true).First(name => name.Contains("PinPad B"));
        Check.Equal(Bench.Record("chip0-kal")["surname"], set.getReaderByName(nameB).getEIDCard().getID().getSurname(),
                    "the next readers' cards");
        Check.Equal(Bench.Record("chip1-vob")["surname"], Bench.Reader("Reader A").getEIDCard().getID().getSurname(),
                    "the next readers' cards");
    }

    // releaseCard(true) frees that reader's cards, whichever proxy of the reader lent them, and nothing
    // of the reader or of another reader; without true it frees nothing.
    static void ReleasedCards() {
        JURN_ReaderContext readerA = Bench.Reader("Reader A");
        JURN_EIDCard cardA = Bench.InsertEIDCard("chip1-vob", "Reader A");  // through another proxy of the reader
        Check.Equal(NativeObject(readerA), NativeObject(Bench.Reader("Reader A")), "one native reader");
        Dictionary<string, object> lentA = CardObjects(cardA);
        JURN_EIDCard cardB = Bench.InsertEIDCard("chip0-kal", "PinPad B");
        JURN_EId idB = cardB.getID();
        JURN_ByteArray photoB = idB.getPhotoObj().getphoto();
        byte[] pngB = photoB.GetBytes();
        string surnameA = Bench.Record("chip1-vob")["surname"], surnameB = Bench.Record("chip0-kal")["surname"];

        readerA.releaseCard(false);
        readerA.releaseCard();
        Check.Equal(surnameA, ((JURN_EId)lentA["identity"]).getSurname(), "releaseCard(false) frees nothing");

        readerA.releaseCard(true);
        // The card is still in the reader, but its objects are gone: the caller asks the reader again.
        Check.Equal("", string.Join("; ", Unrefused<JURN_ExCardChanged>(lentA)), "after releaseCard(true)");
        Check.That(readerA.isCardPresent(), "the reader");
        Check.Equal(surnameA, readerA.getEIDCard().getID().getSurname(), "the reader's card asked again");
        Check.Equal(surnameA, Bench.Reader("Reader A").getEIDCard().getID().getSurname(), "through another proxy");
        Check.Equal(surnameB, idB.getSurname(), "the other reader's card");
        Check.That(pngB.SequenceEqual(photoB.GetBytes()), "the other reader's photo");
        Check.Equal(cardB.pinCount(), cardB.getPins().count(), "the other reader's PINs");
        Check.That(cardB.getAuthenticationCert().getCertData().Size() > 0, "the other reader's certificate");
    }

    // The card frees its XML document as it makes the next one: the earlier proxy is refused before
    // anything native, the last one works until the card goes.
    static void ReplacedXmlDocument() {
        JURN_EIDCard card = Bench.InsertEIDCard("chip1-vob", "Reader A");
        // A document reads its selection: both stay the caller's until the end.
        using (var surname = new JURN_XmlUserRequestedInfo())
        using (var everything = new JURN_XmlUserRequestedInfo()) {
            surname.add(XMLUserData.XML_SURNAME);
            JURN_EIDXML_Doc first = card.getXmlEIDDoc(surname);
            JURN_EIDXML_Doc second = card.getXmlEIDDoc(everything);
            var earlier = new Dictionary<string, object> {{"first XML document", first}};
            Check.Equal("", string.Join("; ", Unrefused<JURN_ExBadUsage>(earlier)), "the document before the last");
            Check.That(second.getEIDXML().Contains("<fasko"), "the last document");
            Bench.Reader("Reader A").releaseCard(true);
            Check.Throws<JURN_ExCardChanged>(() => second.getEIDXML(), "the last document after its card");
        }
    }

    static void DisposedObjects() {
        JURN_EIDCard card = Bench.InsertEIDCard("chip1-kal", "Reader A");
        JURN_ByteArray kept;
        using (JURN_ByteArray csv = card.getID().getCSV()) {
            Check.That(csv.Size() > 0, "the CSV");
            kept = csv;
        }
        Check.Throws<ObjectDisposedException>(() => kept.Size(), "an array after its using block");
        Check.Throws<ObjectDisposedException>(() => new JURN_ByteArray(kept), "a disposed array as an argument");
        kept.Dispose();  // a second Dispose frees nothing twice
        JURN_ByteArray deleted = card.getID().getXML();
        deleted.delete();
        Check.Throws<ObjectDisposedException>(() => deleted.GetBytes(), "an array after delete()");
        // A lent object disposed by mistake is only let go: the SDK's object stays for the others.
        card.getID().getPhotoObj().getphoto().Dispose();
        Check.That(card.getID().getPhotoObj().getphoto().Size() > 0, "the photo after a lent proxy was disposed");
        var target = new JURN_ByteArray();
        Check.That(ReferenceEquals(target, target.assign(card.getID().getPhotoObj().getphoto())), "assign gives the array back");
        JURN_ReaderSet.releaseSDK();
        Check.That(target.Size() > 0, "an assigned array outlives the SDK");
    }

    static void ExportedNames() {
        string symbols = Bench.Run("/", "nm", "-D --defined-only " + Bench.Library);
        int members = symbols.Split('\n').Count(l => l.Contains(" CSharp_zqfhoxanfeid_") && l.EndsWith("___"));
        Check.Equal(493, members, "member exports");
        foreach (string name in new[] {"SWIGRegisterExceptionCallbacks_jurnlib_dotNet",
                                       "SWIGRegisterExceptionArgumentCallbacks_jurnlib_dotNet", "SWIG_RegisterStringCallback",
                                       "CustomExceptionRegisterCallback", "CUSTOM_RegisterStringArrayCallback",
                                       "CUSTOM_RegisterSetEventCallback", "CSharp_zqfhoxanfeid_JURN_LOG___",
                                       "CSharp_zqfhoxanfeid_JURN_Pin_verifyPin__SWIG_3___",
                                       "CSharp_zqfhoxanfeid_JURN_ReaderContext_isCardChanged___",
                                       "CSharp_zqfhoxanfeid_JURN_PDFSignature_setCustomImage__SWIG_1___",
                                       "CSharp_zqfhoxanfeid_JURN_Exception_GetFile___", "CUSTOM_CopyReportedException"})
            Check.That(symbols.Contains(" " + name + "\n"), name);
    }

    static void IdentityAndPhoto() {
        foreach (string profile in Bench.Profiles) {
            Dictionary<string, string> record = Bench.Record(profile);
            JURN_EIDCard card = Bench.InsertEIDCard(profile, "Reader A");
            card.doSODCheck(true);
            JURN_EId id = card.getID();
            Check.Equal(record["given_name"], id.getGivenName(), profile + " given name");
            Check.Equal(record["surname"], id.getSurname(), profile + " surname");
            Check.Equal(record["document_number"], id.getDocumentNumber(), profile + " document number");
            Check.Equal(record["validity_end"], id.getValidityEndDate(), profile + " validity");
            Check.Equal(record["mrz2"], id.getMRZ2(), profile + " MRZ");
            byte[] png = id.getPhotoObj().getphoto().GetBytes();
            Check.That(png.Length > 8 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G', profile + " photo is a PNG");
            Bench.Remove("Reader A");
        }
        Check.That(Bench.Reader("Reader A").getName().Contains("Reader A"), "reader name");
    }

    static void PinsOnThePinPad() {
        JURN_EIDCard card = Bench.InsertEIDCard("chip1-kal", "PinPad B");
        JURN_Pin auth = card.getPins().getPinByPinRef(JURN_Pin.AUTH_PIN);
        uint tries = 0;
        Bench.Keypad("PinPad B", "0000");
        Check.That(!auth.verifyPin("", ref tries, false), "a wrong PIN is refused");
        Check.Equal(2u, tries, "tries left");
        Bench.Keypad("PinPad B", Bench.AuthPin);
        Check.That(auth.verifyPin("", ref tries, false), "the right PIN");
        Check.Equal(3, auth.getTriesLeft(), "tries after the right PIN");
    }

    static void SignatureVerifies() {
        JURN_EIDCard card = Bench.InsertEIDCard("chip1-vob", "PinPad B");
        byte[] message = Encoding.UTF8.GetBytes("Torlanda: signed through .NET");
        byte[] hash = SHA256.Create().ComputeHash(message);
        Bench.Keypad("PinPad B", Bench.SignPin);
        byte[] signature = card.Sign(new JURN_ByteArray(hash, (uint)hash.Length), true).GetBytes();
        var cert = new X509Certificate2(card.getSignatureCert().getCertData().GetBytes());
        var rsa = (RSACryptoServiceProvider)cert.PublicKey.Key;
        Check.That(rsa.VerifyHash(hash, CryptoConfig.MapNameToOID("SHA256"), signature), "the signature verifies");
    }

    static void PdfAndXades() {
        JURN_EIDCard card = Bench.InsertEIDCard("chip1-vob", "PinPad B");
        string folder = Path.Combine(Path.GetTempPath(), "jurn-cs-" + Guid.NewGuid());
        Directory.CreateDirectory(folder);
        string output = Path.Combine(folder, "signed.pdf");
        var job = new JURN_PDFSignature(Environment.GetEnvironmentVariable("JURN_TEST_PDF"));
        Bench.Keypad("PinPad B", Bench.SignPin);
        Check.Equal(0, card.SignPDF(job, 1, 1, false, "Lisboa", ".NET", output), "SignPDF");
        job.Dispose();
        string verdict = Bench.Run(folder, "pdfsig", "\"" + output + "\"");
        Check.That(verdict.Contains("Signature is Valid"), verdict);

        string one = Path.Combine(folder, "one.txt");
        File.WriteAllText(one, "signed through .NET");
        string container = Path.Combine(folder, "signed.asics");
        Bench.Keypad("PinPad B", Bench.SignPin);
        card.SignXades(container, new[] {one}, 1).Dispose();
        Bench.Run(folder, "unzip", "-q -d unpacked \"" + container + "\"");
        Bench.Run(folder, "xmlsec1", "--verify --id-attr:Id http://uri.etsi.org/01903/v1.3.2#:SignedProperties" +
                                     " --url-map:one.txt unpacked/one.txt --trusted-der " + Path.Combine(Bench.Images, "pki", "root-ca.der") +
                                     " --untrusted-der " + Path.Combine(Bench.Images, "pki", "citizen-ca.der") +
                                     " unpacked/META-INF/signatures.xml");
        Directory.Delete(folder, true);
    }

    // A batch refused before the PIN: the .NET exception names the file that refused it, as C++'s does.
    static void RefusedBatchNamesItsFile() {
        JURN_EIDCard card = Bench.InsertEIDCard("chip1-vob", "PinPad B");
        string folder = Path.Combine(Path.GetTempPath(), "jurn-cs-" + Guid.NewGuid());
        string output = Path.Combine(folder, "signed");
        Directory.CreateDirectory(output);
        string notPdf = Path.Combine(folder, "notes.pdf");
        File.WriteAllText(notPdf, "plain text, no PDF\n");
        foreach (string refused in new[] {notPdf, Path.Combine(folder, "missing.pdf")}) {
            var batch = new JURN_PDFSignature();
            batch.addToBatchSigning(Environment.GetEnvironmentVariable("JURN_TEST_PDF"));
            batch.addToBatchSigning(refused);
            Bench.Keypad("PinPad B", "000000");  // never asked for: the batch is refused before the PIN
            var e = Check.Throws<JURN_Exception>(() => card.SignPDF(batch, 1, 1, false, "Lisboa", ".NET", output), refused);
            batch.Dispose();
            Check.Equal(jurnlib_dotNet.VELNA_PDF_INVALID_ERROR, e.GetError(), "its code");
            Check.Equal(refused, e.File, "its file");
            Check.That(e.Message.EndsWith(": " + refused), e.Message);
            Check.Equal(0, Directory.GetFileSystemEntries(output).Length, "files written");
        }
        Directory.Delete(folder, true);
        // An error about no file has no file, and its message is the code's own.
        var none = Check.Throws<JURN_ExParamRange>(() => new JURN_ByteArray().GetStringAt(1, 1), "past the end");
        Check.Equal("", none.File, "no file");
        Check.Equal("A function parameter exceeded the allowed range", none.Message, "its message");
    }

    static void ErrorsAsTheirClasses() {
        var noCard = Check.Throws<JURN_ExNoCardPresent>(() => Bench.Reader("Reader A").getEIDCard(), "an empty reader");
        Check.Equal(jurnlib_dotNet.VELNA_ERR_NO_CARD, noCard.GetError(), "its code");
        JURN_EIDCard card = Bench.InsertEIDCard("chip0-vob", "Reader A");
        JURN_EId id = card.getID();
        Bench.Remove("Reader A");
        Bench.Insert("chip1-kal", "Reader A");
        var changed = Check.Throws<JURN_ExCardChanged>(() => id.getSurname(), "an object of the earlier card");
        Check.Equal(unchecked((int)0xE1D02001), changed.GetError(), "its code");
        JURN_EId current = Bench.Reader("Reader A").getEIDCard().getID();
        JURN_ReaderSet.instance().releaseReaders(false);
        var released = Check.Throws<JURN_ExReaderSetChanged>(() => current.getSurname(), "an object of released readers");
        Check.Equal(unchecked((int)0xE1D02002), released.GetError(), "its code");
        Bench.Remove("Reader A");
        JURN_EId rogue = Bench.InsertEIDCard("chip1-vob-sod-rogue-signer", "Reader A").getID();
        var sod = Check.Throws<JURN_ExSOD>(() => rogue.getSurname(), "a security object whose signer no known CA issued");
        Check.Equal(unchecked((int)0xE1D01C09), sod.GetError(), "its code");
        Check.That(sod.Message.Contains("no known issuer"), sod.Message);
    }

    static void CardEvents() {
        var events = new BlockingCollection<uint>();
        JURN_ReaderContext reader = Bench.Reader("Reader A");
        object data = new object();
        object seen = null;
        uint handle = reader.SetEventCallback((result, state, d) => { seen = d; events.Add(state); }, data);
        Bench.Insert("chip1-vob", "Reader A");
        WaitFor(events, true);
        Check.That(ReferenceEquals(seen, data), "the callback's data");
        Bench.Remove("Reader A");
        WaitFor(events, false);
        reader.StopEventCallback(handle);
    }

    // A stop that throws ends nothing: the callback goes on and hears the next card.
    static void RefusedStopsKeepTheCallback() {
        var refusals = new List<KeyValuePair<string, Action<JURN_ReaderContext, uint>>> {
            new KeyValuePair<string, Action<JURN_ReaderContext, uint>>("through another reader's object",
                (registeredOn, handle) => Check.Throws<JURN_ExParamRange>(
                    () => Bench.Reader("PinPad B").StopEventCallback(handle), "a stop through another reader")),
            new KeyValuePair<string, Action<JURN_ReaderContext, uint>>("through the object releaseReaders(true) freed",
                (registeredOn, handle) => {
                    JURN_ReaderSet.instance().releaseReaders(true);
                    Check.Throws<JURN_ExReaderSetChanged>(() => registeredOn.StopEventCallback(handle), "a stop through a freed object");
                }),
        };
        foreach (var refusal in refusals) {
            Bench.Reset();
            var events = new BlockingCollection<uint>();
            JURN_ReaderContext reader = Bench.Reader("Reader A");
            uint handle = reader.SetEventCallback((result, state, d) => events.Add(state), null);
            WaitFor(events, false);  // the first call: the reader as it is
            refusal.Value(reader, handle);
            Bench.Insert("chip1-vob", "Reader A");
            try {
                WaitFor(events, true);
            } catch (Exception e) {
                throw new Exception("after a stop refused " + refusal.Key + ": " + e.Message);
            }
            Check.That(Bench.Reader("Reader A").StopEventCallback(handle), "a stop from outside says the callback returned");
        }
    }

    // A callback that stops its own handle is told that it still runs; a stop from outside waits.
    static void CallbackThatStopsItself() {
        var results = new BlockingCollection<bool>();
        JURN_ReaderContext reader = Bench.Reader("Reader A");
        var registered = new ManualResetEventSlim(false);
        uint handle = 0;
        handle = reader.SetEventCallback((result, state, d) => {
            registered.Wait();
            results.Add(reader.StopEventCallback(handle));
        }, null);
        registered.Set();
        bool stopped;
        Check.That(results.TryTake(out stopped, TimeSpan.FromMinutes(2)), "the callback was called");
        Check.That(!stopped, "its own stop says it still runs");
        Check.That(reader.StopEventCallback(handle), "a stop from outside says it returned");
    }

    static void CallbackThatThrows() {
        var events = new BlockingCollection<uint>();
        string text = "callback failed on purpose " + Guid.NewGuid();
        TextWriter before = Console.Error;
        var errors = new StringWriter();
        Console.SetError(TextWriter.Synchronized(errors));
        try {
            Bench.Reader("Reader A").SetEventCallback((result, state, d) => {
                events.Add(state);
                if ((state & 0x20) != 0)
                    throw new InvalidOperationException(text);
            }, null);
            Bench.Insert("chip1-vob", "Reader A");
            WaitFor(events, true);
            // The removal's event comes after the insertion's failure was reported.
            Bench.Remove("Reader A");
            WaitFor(events, false);
        } finally {
            Console.SetError(before);
        }
        string line = "A card-event callback raised System.InvalidOperationException: " + text;
        Check.That(errors.ToString() == "", "nothing on the program's standard error: " + errors);
        string log = File.ReadAllText(Path.Combine(Environment.GetEnvironmentVariable("XDG_DATA_HOME"), ".JURN_0.log"));  // "$home"
        Check.That(log.Contains(line), "the log holds the failure");
    }

    static void WaitFor(BlockingCollection<uint> events, bool present) {
        while (true) {
            uint state;
            if (!events.TryTake(out state, TimeSpan.FromMinutes(2)))
                throw new Exception("no card event");
            if (((state & 0x20) != 0) == present)
                return;
        }
    }

    static void ManyThreads() {
        JURN_EIDCard card = Bench.InsertEIDCard("chip1-vob", "Reader A");
        string surname = card.getID().getSurname();
        var reads = Enumerable.Range(0, 64).Select(_ => Task.Run(() => card.getID().getSurname())).ToArray();
        Task.WaitAll(reads);
        Check.That(reads.All(t => t.Result == surname), "every thread reads the surname");
    }

    static int Main(string[] args) {
        Bench.Ctl = args[0];
        Bench.Library = args[1];
        var cases = new List<KeyValuePair<string, Action>> {
            new KeyValuePair<string, Action>("StringAtAndBytes", StringAtAndBytes),
            new KeyValuePair<string, Action>("ByteCountsBeyondTheArray", ByteCountsBeyondTheArray),
            new KeyValuePair<string, Action>("ReleasedSdkObjects", ReleasedSdkObjects),
            new KeyValuePair<string, Action>("ReleasedReaders", ReleasedReaders),
            new KeyValuePair<string, Action>("ReleasedCards", ReleasedCards),
            new KeyValuePair<string, Action>("ReplacedXmlDocument", ReplacedXmlDocument),
            new KeyValuePair<string, Action>("DisposedObjects", DisposedObjects),
            new KeyValuePair<string, Action>("ExportedNames", ExportedNames),
            new KeyValuePair<string, Action>("IdentityAndPhoto", IdentityAndPhoto),
            new KeyValuePair<string, Action>("PinsOnThePinPad", PinsOnThePinPad),
            new KeyValuePair<string, Action>("SignatureVerifies", SignatureVerifies),
            new KeyValuePair<string, Action>("PdfAndXades", PdfAndXades),
            new KeyValuePair<string, Action>("RefusedBatchNamesItsFile", RefusedBatchNamesItsFile),
            new KeyValuePair<string, Action>("ErrorsAsTheirClasses", ErrorsAsTheirClasses),
            new KeyValuePair<string, Action>("CardEvents", CardEvents),
            new KeyValuePair<string, Action>("RefusedStopsKeepTheCallback", RefusedStopsKeepTheCallback),
            new KeyValuePair<string, Action>("CallbackThatStopsItself", CallbackThatStopsItself),
            new KeyValuePair<string, Action>("CallbackThatThrows", CallbackThatThrows),
            new KeyValuePair<string, Action>("ManyThreads", ManyThreads),
        };
        int passed = 0, failed = 0;
        foreach (var c in cases) {
            try {
                Bench.Reset();
                c.Value();
                Console.WriteLine(c.Key + ": ok");
                ++passed;
            } catch (Exception e) {
                Console.WriteLine(c.Key + ": FAILED: " + e);
                ++failed;
            } finally {
                Bench.Reset();
            }
        }
        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
