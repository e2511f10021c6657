package zq.hoxan.eid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The native layer itself: conversions, ownership, null arguments and the exported names. */
class NativeLayerTest {
    private static JURN_ByteArray bytes(int... values) {
        byte[] data = new byte[values.length];
        for (int i = 0; i < values.length; ++i)
            data[i] = (byte) values[i];
        return new JURN_ByteArray(data, data.length);
    }

    @ParameterizedTest(name = "{0} from {1} for {2}")
    @CsvSource({
        "'41 42 00 00', 0, 4, AB",
        "'41 00 42 00', 0, 4, A",
        "'41 42 43', 1, 1, B",
        "'41 42 43', 1, 4294967295, BC",
        "'41 42 43', 0, 100, ABC",
        "'41 42 43', 0, 0, ''",
    })
    void stringAtTakesTheBytesWithoutTrailingZeros(String hex, long offset, long length, String expected) {
        String[] parts = hex.split(" ");
        int[] values = new int[parts.length];
        for (int i = 0; i < parts.length; ++i)
            values[i] = Integer.parseInt(parts[i], 16);
        assertEquals(expected, bytes(values).GetStringAt(offset, length));
    }

    @Test
    void stringAtPastTheEndIsOutOfRange() {
        JURN_ByteArray array = bytes(0x41, 0x42, 0, 0);
        JURN_Exception e = assertThrows(JURN_ExParamRange.class, () -> array.GetStringAt(4, 1));
        assertEquals(jurnJava_Wrapper.VELNA_ERR_PARAM_RANGE, e.GetError());
    }

    @Test
    void everySdkExceptionWithAClassOfItsOwnCanBeCaughtByIt() {
        JURN_Exception docType = new JURN_ExDocTypeUnknown();
        assertEquals(0xE1D02005, docType.GetError());
        assertEquals("This document type is unknown", docType.getMessage());
        JURN_Exception noIssuer = new JURN_ExCertNoIssuer();
        assertEquals(0xE1D02004, noIssuer.GetError());
    }

    @Test
    void byteArraysCrossInBothDirections() {
        assertEquals(0, new JURN_ByteArray().GetBytes().length);
        byte[] data = {1, 2, 3};
        // A length past the Java array holds only the array's bytes; a length of 0 holds nothing.
        assertArrayEquals(data, new JURN_ByteArray(data, 1000).GetBytes());
        assertEquals(0, new JURN_ByteArray(data, 0).Size());
        JURN_ByteArray array = new JURN_ByteArray(data, 2);
        array.Append(new byte[] {9, 8}, 1);
        assertArrayEquals(new byte[] {1, 2, 9}, array.GetBytes());
        JURN_ByteArray copy = new JURN_ByteArray(array);
        assertTrue(copy.Equals(array));
        copy.Clear();
        assertFalse(copy.Equals(array));
        copy.assign(array);
        assertTrue(copy.Equals(array));
    }

    @Test
    void nullReferencesAreRefusedBeforeTheSdk() {
        JURN_ByteArray array = bytes(1);
        NullPointerException equals = assertThrows(NullPointerException.class, () -> array.Equals(null));
        assertEquals("Velna::QUARN_ByteArray const & reference is null", equals.getMessage());
        NullPointerException assign = assertThrows(NullPointerException.class, () -> array.assign(null));
        assertEquals("Velna::QUARN_ByteArray const & reference is null", assign.getMessage());
        // Handle 0: a destructor does nothing, an upcast gives 0.
        jurnJava_WrapperJNI.delete_JURN_ByteArray(0);
        assertEquals(0, jurnJava_WrapperJNI.JURN_EIDCard_SWIGUpcast(0));
    }

    @Test
    void outCellsHoldTheirValues() {
        SWIGTYPE_p_unsigned_long cell = jurnJava_Wrapper.new_ulongp();
        assertEquals(0, jurnJava_Wrapper.ulongp_value(cell));
        jurnJava_Wrapper.ulongp_assign(cell, 3);
        assertEquals(3, jurnJava_Wrapper.ulongp_value(cell));
        jurnJava_Wrapper.delete_ulongp(cell);
    }

    @Test
    void byValueResultsAreOwnedAndWrittenToFiles(@TempDir Path folder) throws IOException {
        JURN_ByteArray array = bytes('h', 'i');
        Path file = folder.resolve("bytes.bin");
        assertTrue(array.writeToFile(file.toString()));
        assertArrayEquals("hi".getBytes(StandardCharsets.US_ASCII), Files.readAllBytes(file));
        array.delete();
        array.delete();  // a second delete of a proxy frees nothing twice
    }

    @Test
    void constantsHaveTheirValues() {
        assertEquals(0xE1D00205, jurnJava_Wrapper.VELNA_ERR_NO_CARD);
        assertEquals(-1212, jurnJava_Wrapper.COMPAT_ERR_PIN_CODE_BLOCKED);
        assertEquals("fasko", jurnJava_Wrapper.XML_ROOT_ELEMENT);
        assertEquals("sex", jurnJava_Wrapper.XML_GENDER_ELEMENT);
        assertEquals(0x83, JURN_Pin.CIPHER_PIN);
        assertEquals(1, JURN_PinUsage.JURN_PIN_USG_AUTH.swigValue());
        assertEquals(XMLUserData.XML_PHOTO.swigValue() + 1, XMLUserData.XML_NAME.swigValue());
    }

    @Test
    void logMessagesAreWrittenAsTheyAre() {
        // "%s" with no argument would read past the call if it were taken as a format.
        jurnJava_Wrapper.QUARN_LOG(JURN_LogLevel.JURN_LOG_LEVEL_ERROR, "binding-test", "%s%s%n");
    }

    @Test
    void theLibraryExportsTheBindingsNames() throws Exception {
        Process nm = new ProcessBuilder("nm", "-D", "--defined-only", System.getProperty("jurn.libj"))
                         .redirectErrorStream(true).start();
        String symbols = new String(nm.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, nm.waitFor());
        Matcher m = Pattern.compile("Java_zq_hoxan_eid_jurnJava_1WrapperJNI_\\S+").matcher(symbols);
        List<String> names = new ArrayList<>();
        while (m.find())
            names.add(m.group());
        assertEquals(494, names.size());
        for (String member : new String[] {"JURN_1ByteArray_1Append_1_1SWIG_10", "VELNA_1ERR_1NO_1CARD_1get",
                                           "QUARN_1LOG", "new_1ulongp", "JURN_1Pin_1CIPHER_1PIN_1get",
                                           "JURN_1Certificate_1isFromFaskoValidChain", "JURN_1EIDCard_1getXmlEIDDoc",
                                           "JURN_1EIDXML_1Doc_1getEIDXML", "JURN_1ReaderContext_1SetEventCallback",
                                           "new_1JURN_1Config_1_1SWIG_12", "JURN_1SmartCard_1writeFile_1_1SWIG_13",
                                           "new_1JURN_1ExDocTypeUnknown", "VELNA_1SOD_1ERR_1SIGNER_1NO_1ISSUER_1get",
                                           "JURN_1Exception_1GetFile"})
            assertTrue(names.contains("Java_zq_hoxan_eid_jurnJava_1WrapperJNI_" + member), member);
        assertFalse(names.stream().anyMatch(n -> n.contains("isCardChanged") || n.contains("Mtls")));
        assertTrue(symbols.contains(" SetEventCallback_WrapperCpp"));
        assertNotEquals(-1, symbols.indexOf("JURN_1Sod_1getData"));
        assertFalse(symbols.contains("JURN_1Sod_1SWIGUpcast"));
    }
}
