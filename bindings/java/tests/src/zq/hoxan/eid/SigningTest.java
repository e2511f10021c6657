package zq.hoxan.eid;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** PDF and XAdES signatures made through Java, checked by pdfsig and xmlsec1. */
class SigningTest extends BindingTestBase {
    private static String run(Path folder, String... command) throws Exception {
        Process process = new ProcessBuilder(command).directory(folder.toFile()).redirectErrorStream(true).start();
        String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, process.waitFor(), String.join(" ", command) + ":\n" + output);
        return output;
    }

    @Test
    void aPdfIsSignedVisibly(@TempDir Path folder) throws Exception {
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "PinPad B");
        Path input = Path.of(System.getProperty("jurn.pdf"));
        Path output = folder.resolve("signed.pdf");
        JURN_PDFSignature job = new JURN_PDFSignature(input.toString());
        assertTrue(job.getPageCount() >= 1);
        Bench.keypad("PinPad B", Bench.SIGN_PIN);
        assertEquals(0, card.SignPDF(job, 1, 1, false, "Lisboa", "Java", output.toString()));
        job.delete();
        String verdict = run(folder, "pdfsig", output.toString());
        assertTrue(verdict.contains("Signature #1"), verdict);
        assertTrue(verdict.contains("Signature is Valid"), verdict);
    }

    /** A batch refused before the PIN: the Java exception names the file that refused it, as C++'s does. */
    @Test
    void aRefusedBatchNamesTheFileThatRefusedIt(@TempDir Path folder) throws Exception {
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "PinPad B");
        String good = System.getProperty("jurn.pdf");
        Path notPdf = Files.writeString(folder.resolve("notes.pdf"), "plain text, no PDF\n");
        Path missing = folder.resolve("missing.pdf");
        Path output = Files.createDirectory(folder.resolve("signed"));
        for (Path refused : new Path[] {notPdf, missing}) {
            JURN_PDFSignature batch = new JURN_PDFSignature();
            batch.addToBatchSigning(good);
            batch.addToBatchSigning(refused.toString());
            Bench.keypad("PinPad B", "000000");  // never asked for: the batch is refused before the PIN
            JURN_Exception e = assertThrows(JURN_Exception.class,
                () -> card.SignPDF(batch, 1, 1, false, "Lisboa", "Java", output.toString()), refused.toString());
            batch.delete();
            assertEquals(jurnJava_Wrapper.VELNA_PDF_INVALID_ERROR, e.GetError());
            assertEquals(refused.toString(), e.getFile());
            assertTrue(e.getMessage().endsWith(": " + refused), e.getMessage());
            try (var written = Files.list(output)) {
                assertEquals(0, written.count(), "nothing is written");
            }
        }
        // An error about no file has no file, and its message is the code's own.
        JURN_Exception none = assertThrows(JURN_ExParamRange.class, () -> new JURN_ByteArray().GetStringAt(1, 1));
        assertEquals("", none.getFile());
        assertEquals("A function parameter exceeded the allowed range", none.getMessage());
    }

    @Test
    void filesAreSignedAsXades(@TempDir Path folder) throws Exception {
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "PinPad B");
        Path one = Files.writeString(folder.resolve("one.txt"), "first file");
        Path two = Files.writeString(folder.resolve("two.txt"), "second file");
        Path container = folder.resolve("signed.asice");
        Bench.keypad("PinPad B", Bench.SIGN_PIN);
        // A count larger than the array passes only the array's paths.
        card.SignXades(container.toString(), new String[] {one.toString(), two.toString()}, 5).delete();
        run(folder, "unzip", "-q", "-d", "unpacked", container.toString());
        String xades = "http://uri.etsi.org/01903/v1.3.2#";
        run(folder, "xmlsec1", "--verify", "--id-attr:Id", xades + ":SignedProperties",
            "--url-map:one.txt", "unpacked/one.txt", "--url-map:two.txt", "unpacked/two.txt",
            "--trusted-der", Bench.images().resolve("pki/root-ca.der").toString(),
            "--untrusted-der", Bench.images().resolve("pki/citizen-ca.der").toString(),
            "unpacked/META-INF/signatures.xml");
    }
}
