package zq.hoxan.eid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.Signature;
import java.security.cert.CertificateFactory;
import java.security.cert.X509Certificate;
import java.util.Arrays;
import java.util.Map;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/** The card through Java: readers, identity and photo, PINs on the PIN pad, certificates, signatures, errors. */
class CardTest extends BindingTestBase {
    static String[] profiles() {
        return Bench.PROFILES;
    }

    @Test
    void readersAreListed() {
        String[] names = JURN_ReaderSet.instance().readerList(true);
        assertTrue(Arrays.stream(names).anyMatch(n -> n.contains("Jurn Sim Reader A")), Arrays.toString(names));
        assertEquals(names.length, JURN_ReaderSet.instance().readerCount());
        assertFalse(Bench.reader("Reader A").isCardPresent());
        assertFalse(Bench.reader("Reader A").isPinpad());
        Bench.insert("chip1-vob", "PinPad B");
        assertTrue(Bench.reader("PinPad B").isPinpad());
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("profiles")
    void identityAndPhotoAreTheCardsRecord(String profile) throws Exception {
        Map<String, String> record = Bench.identityRecord(profile);
        JURN_EIDCard card = Bench.insertEIDCard(profile, "Reader A");
        card.doSODCheck(true);
        JURN_EId id = card.getID();
        assertEquals(record.get("given_name"), id.getGivenName());
        assertEquals(record.get("surname"), id.getSurname());
        assertEquals(record.get("document_number"), id.getDocumentNumber());
        assertEquals(record.get("date_of_birth"), id.getDateOfBirth());
        assertEquals(record.get("nationality"), id.getNationality());
        assertEquals(record.get("validity_end"), id.getValidityEndDate());
        assertEquals(record.get("pan"), id.getDocumentPAN());
        assertEquals(record.get("mrz1"), id.getMRZ1());
        assertEquals(record.get("given_name_mother"), id.getGivenNameMother());
        // A reference to a cached child is the same object every time.
        assertEquals(JURN_EId.getCPtr(id), JURN_EId.getCPtr(card.getID()));

        byte[] png = id.getPhotoObj().getphoto().GetBytes();
        BufferedImage photo = ImageIO.read(new ByteArrayInputStream(png));
        assertNotNull(photo, "the photo is a picture");
        assertTrue(photo.getWidth() > 0 && photo.getHeight() > 0);
        assertTrue(id.getXML().Size() > 0);
    }

    @Test
    void byValueResultsAreDistinctObjects() {
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "Reader A");
        JURN_ByteArray first = card.getID().getCSV();
        JURN_ByteArray second = card.getID().getCSV();
        assertNotEquals(JURN_ByteArray.getCPtr(first), JURN_ByteArray.getCPtr(second));
        assertTrue(first.Equals(second));
        first.delete();
        second.delete();
    }

    @Test
    void pinsAreTypedOnThePinPad() {
        JURN_EIDCard card = Bench.insertEIDCard("chip0-vob", "PinPad B");
        JURN_Pin auth = card.getPins().getPinByPinRef(JURN_Pin.AUTH_PIN);
        SWIGTYPE_p_unsigned_long tries = jurnJava_Wrapper.new_ulongp();
        try {
            Bench.keypad("PinPad B", "0000");
            assertFalse(auth.verifyPin("", tries, false));
            assertEquals(2, jurnJava_Wrapper.ulongp_value(tries));
            Bench.keypad("PinPad B", Bench.AUTH_PIN);
            assertTrue(auth.verifyPin("", tries, false));
            assertEquals(3, auth.getTriesLeft());
            NullPointerException e = assertThrows(NullPointerException.class, () -> auth.verifyPin("", null, false));
            assertEquals("unsigned long & reference is null", e.getMessage());
        } finally {
            jurnJava_Wrapper.delete_ulongp(tries);
        }
    }

    @Test
    void aSignatureVerifiesWithTheCardsCertificate() throws Exception {
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "PinPad B");
        byte[] message = "Torlanda: signed through Java".getBytes(StandardCharsets.UTF_8);
        byte[] hash = MessageDigest.getInstance("SHA-256").digest(message);
        Bench.keypad("PinPad B", Bench.SIGN_PIN);
        byte[] signature = card.Sign(new JURN_ByteArray(hash, hash.length), true).GetBytes();

        byte[] der = card.getSignatureCert().getCertData().GetBytes();
        X509Certificate cert = (X509Certificate) CertificateFactory.getInstance("X.509")
                                   .generateCertificate(new ByteArrayInputStream(der));
        Signature verifier = Signature.getInstance("SHA256withRSA");
        verifier.initVerify(cert.getPublicKey());
        verifier.update(message);
        assertTrue(verifier.verify(signature));
        assertTrue(card.getCertificates().countFromCard() >= 2);
    }

    @Test
    void sdkErrorsArriveAsTheirJavaClasses() {
        JURN_ReaderContext empty = Bench.reader("Reader A");
        JURN_ExNoCardPresent noCard = assertThrows(JURN_ExNoCardPresent.class, empty::getEIDCard);
        assertEquals(jurnJava_Wrapper.VELNA_ERR_NO_CARD, noCard.GetError());
        assertNotNull(noCard.getMessage());

        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "Reader A");
        JURN_EId id = card.getID();
        Bench.remove("Reader A");
        Bench.insert("chip0-kal", "Reader A");
        // The objects of the earlier card; and of the reader list before it was released.
        JURN_ExCardChanged changed = assertThrows(JURN_ExCardChanged.class, id::getSurname);
        assertEquals(0xE1D02001, changed.GetError());
        assertEquals(JURN_CardType.JURN_CARDTYPE_KAL, Bench.reader("Reader A").getCardType());
        JURN_EId current = Bench.reader("Reader A").getEIDCard().getID();
        JURN_ReaderSet.instance().releaseReaders(false);
        JURN_ExReaderSetChanged released = assertThrows(JURN_ExReaderSetChanged.class, current::getSurname);
        assertEquals(0xE1D02002, released.GetError());

        // A security object whose signer no known CA issued: the security object's class, with the cause.
        Bench.remove("Reader A");
        JURN_EId rogue = Bench.insertEIDCard("chip1-vob-sod-rogue-signer", "Reader A").getID();
        JURN_ExSOD sod = assertThrows(JURN_ExSOD.class, rogue::getSurname);
        assertEquals(0xE1D01C09, sod.GetError());
        assertTrue(sod.getMessage().contains("no known issuer"), sod.getMessage());
    }
}
