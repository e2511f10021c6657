package zq.hoxan.eid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import org.junit.jupiter.api.Test;

/** Objects kept past their end: the SDK's after releaseSDK, the caller's after close or delete. */
class ObjectLifetimeTest extends BindingTestBase {
    private static final String PACKAGE = JURN_Object.class.getPackageName();
    private static final SWIGTYPE_p_unsigned_long CELL = jurnJava_Wrapper.new_ulongp();

    /** Every object the SDK lends below a card, by name. */
    private static Map<String, Object> cardObjects(JURN_EIDCard card) {
        Map<String, Object> lent = new LinkedHashMap<>();
        JURN_EId id = card.getID();
        JURN_Certificate cert = card.getAuthenticationCert();
        JURN_Pins pins = card.getPins();
        // The document before the card: a sweep of the card asks for the next document, which ends it.
        lent.put("XML document", card.getXmlEIDDoc(new JURN_XmlUserRequestedInfo()));
        lent.put("card", card);
        lent.put("identity", id);
        lent.put("photo", id.getPhotoObj());
        lent.put("photo bytes", id.getPhotoObj().getphoto());
        lent.put("card authentication key", id.getCardAuthKeyObj());
        lent.put("root CA key", card.getRootCAPubKey());
        lent.put("security object", card.getSod());
        lent.put("version", card.getVersionInfo());
        lent.put("PINs", pins);
        lent.put("PIN", pins.getPinByPinRef(JURN_Pin.AUTH_PIN));
        lent.put("certificates", card.getCertificates());
        lent.put("certificate", cert);
        lent.put("certificate bytes", cert.getCertData());
        return lent;
    }

    /** Every object the SDK lends for a card in reader A, by name. */
    private static Map<String, Object> lentObjects() {
        Map<String, Object> lent = new LinkedHashMap<>();
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "Reader A");
        lent.put("reader set", JURN_ReaderSet.instance());
        lent.put("reader", Bench.reader("Reader A"));
        lent.putAll(cardObjects(card));
        return lent;
    }

    /**
     * A value that each parameter type accepts (an enumeration's member, a tries-left cell, an
     * object of the caller's for a reference), so that only the object called decides the outcome.
     */
    private static Object[] arguments(Method method) throws ReflectiveOperationException {
        Class<?>[] types = method.getParameterTypes();
        Object[] values = new Object[types.length];
        for (int i = 0; i < types.length; ++i) {
            if (types[i] == boolean.class)
                values[i] = false;
            else if (types[i] == int.class)
                values[i] = 0;
            else if (types[i] == long.class)
                values[i] = 0L;
            else if (types[i] == double.class)
                values[i] = 0.0;
            else if (types[i] == SWIGTYPE_p_unsigned_long.class)
                values[i] = CELL;
            else if (types[i].getPackageName().equals(PACKAGE))
                values[i] = instanceOf(types[i]);
        }
        return values;
    }

    /** An enumeration's member, a new object of a class the caller may make, else null. */
    private static Object instanceOf(Class<?> type) throws ReflectiveOperationException {
        for (Field field : type.getFields()) {
            if (field.getType() == type && Modifier.isStatic(field.getModifiers()))
                return field.get(null);
        }
        try {
            return type.getConstructor().newInstance();
        } catch (NoSuchMethodException e) {
            return null;
        }
    }

    /**
     * What each public instance method of the binding's classes gives on each object, when it is not
     * the refusal expected ("returned" when it returns).
     */
    private static List<String> unrefused(Map<String, Object> objects, Class<? extends RuntimeException> refusal)
        throws ReflectiveOperationException {
        List<String> outcomes = new ArrayList<>();
        for (Map.Entry<String, Object> entry : objects.entrySet()) {
            for (Method method : entry.getValue().getClass().getMethods()) {
                boolean ours = method.getDeclaringClass().getPackageName().equals(PACKAGE);
                if (!ours || Modifier.isStatic(method.getModifiers()) || method.getName().equals("delete")
                    || method.getName().equals("close"))
                    continue;
                String call = entry.getKey() + "." + method.getName();
                try {
                    method.invoke(entry.getValue(), arguments(method));
                    outcomes.add(call + ": returned");
                } catch (InvocationTargetException e) {
                    if (e.getCause().getClass() != refusal)
                        outcomes.add(call + ": " + e.getCause());
                }
            }
        }
        return outcomes;
    }

    private static Map<String, Object> prefixed(String prefix, Map<String, Object> objects) {
        Map<String, Object> renamed = new LinkedHashMap<>();
        objects.forEach((name, object) -> renamed.put(prefix + name, object));
        return renamed;
    }

    @Test
    void everyObjectOfAReleasedSdkRefusesItsCalls() throws Exception {
        Map<String, Object> lent = lentObjects();
        JURN_ByteArray certBytes = (JURN_ByteArray) lent.get("certificate bytes");
        byte[] der = certBytes.GetBytes();
        // The caller's copy of lent bytes is the caller's: it outlives the SDK.
        JURN_ByteArray copy = new JURN_ByteArray(certBytes);
        JURN_ReaderSet.releaseSDK();

        assertEquals(List.of(), unrefused(lent, JURN_ExReaderSetChanged.class), "calls on objects of the released SDK");
        // As an argument too.
        assertThrows(JURN_ExReaderSetChanged.class, () -> new JURN_ByteArray(certBytes));
        assertThrows(JURN_ExReaderSetChanged.class, () -> copy.Equals(certBytes));

        assertArrayEquals(der, copy.GetBytes());
        // The next SDK lends new objects, which work.
        assertEquals(Bench.identityRecord("chip1-vob").get("surname"),
                     Bench.reader("Reader A").getEIDCard().getID().getSurname());
        assertThrows(JURN_ExReaderSetChanged.class, ((JURN_EId) lent.get("identity"))::getSurname);
    }

    @Test
    void releaseReadersFreesEveryReaderWithItsCardsOnlyWhenAskedTo() throws Exception {
        Map<String, Object> lent = new LinkedHashMap<>();
        lent.putAll(prefixed("A ", cardObjects(Bench.insertEIDCard("chip1-vob", "Reader A"))));
        lent.put("reader A", Bench.reader("Reader A"));
        lent.putAll(prefixed("B ", cardObjects(Bench.insertEIDCard("chip0-kal", "PinPad B"))));
        lent.put("reader B", Bench.reader("PinPad B"));
        JURN_ReaderSet set = JURN_ReaderSet.instance();
        JURN_ByteArray photo = (JURN_ByteArray) lent.get("A photo bytes");
        byte[] png = photo.GetBytes();

        // Without deleting, every object stays and fails as the SDK makes it fail: with the reader set
        // changed, but where the SDK answers before it looks at the card (a fixed label; a container
        // with no files; a certificate of no known kind), and a released reader's StopEventCallback,
        // which still ends its reader's callbacks (here refusing a handle it never gave out); and the
        // arrays the card lent hold their own copies of the bytes.
        set.releaseReaders(false);
        Map<String, Object> withoutArrays = new LinkedHashMap<>(lent);
        withoutArrays.values().removeIf(object -> object instanceof JURN_ByteArray);
        String noFiles = new JURN_Exception(jurnJava_Wrapper.VELNA_ERR_CHECK).toString();
        Set<String> answeredWithoutTheCard = new HashSet<>();
        for (String reader : List.of("A ", "B ")) {
            answeredWithoutTheCard.add(reader + "PIN.getLabelById: returned");
            answeredWithoutTheCard.add(reader + "certificates.getCert: " + new JURN_ExBadUsage());
            answeredWithoutTheCard.add("reader " + reader.trim() + ".StopEventCallback: " + new JURN_ExParamRange());
            for (String sign : List.of("SignXades", "SignXadesT", "SignXadesA", "SignXadesIndividual",
                                       "SignXadesTIndividual", "SignXadesAIndividual"))
                answeredWithoutTheCard.add(reader + "card." + sign + ": " + noFiles);
        }
        assertEquals(answeredWithoutTheCard, new HashSet<>(unrefused(withoutArrays, JURN_ExReaderSetChanged.class)),
                     "after releaseReaders(false)");
        assertArrayEquals(png, photo.GetBytes());

        set.releaseReaders(true);
        assertEquals(List.of(), unrefused(lent, JURN_ExReaderSetChanged.class), "after releaseReaders(true)");
        // The reader set stays, and its next readers and cards work.
        assertEquals(Bench.identityRecord("chip1-vob").get("surname"),
                     Bench.reader("Reader A").getEIDCard().getID().getSurname());
        String nameB = Arrays.stream(set.readerList(true)).filter(name -> name.contains("PinPad B")).findFirst().get();
        assertEquals(Bench.identityRecord("chip0-kal").get("surname"),
                     set.getReaderByName(nameB).getEIDCard().getID().getSurname());
    }

    @Test
    void releaseCardFreesTheCardsOfThatReaderAlone() throws Exception {
        JURN_ReaderContext readerA = Bench.reader("Reader A");
        // Lent through another proxy of the same reader: what the reader frees decides, not the proxy.
        JURN_EIDCard cardA = Bench.insertEIDCard("chip1-vob", "Reader A");
        assertEquals(JURN_ReaderContext.getCPtr(readerA), JURN_ReaderContext.getCPtr(Bench.reader("Reader A")));
        Map<String, Object> lentA = cardObjects(cardA);
        JURN_EIDCard cardB = Bench.insertEIDCard("chip0-kal", "PinPad B");
        JURN_EId idB = cardB.getID();
        JURN_ByteArray photoB = idB.getPhotoObj().getphoto();
        byte[] pngB = photoB.GetBytes();
        String surnameA = Bench.identityRecord("chip1-vob").get("surname");
        String surnameB = Bench.identityRecord("chip0-kal").get("surname");

        readerA.releaseCard(false);
        readerA.releaseCard();
        assertEquals(surnameA, ((JURN_EId) lentA.get("identity")).getSurname(), "releaseCard(false) frees nothing");

        readerA.releaseCard(true);
        // The card is still in the reader, but the objects are gone: the caller asks the reader again.
        assertEquals(List.of(), unrefused(lentA, JURN_ExCardChanged.class), "after releaseCard(true)");
        assertTrue(readerA.isCardPresent());
        assertEquals(surnameA, readerA.getEIDCard().getID().getSurname());
        assertEquals(surnameA, Bench.reader("Reader A").getEIDCard().getID().getSurname());
        // The other reader's card is untouched.
        assertEquals(surnameB, idB.getSurname());
        assertArrayEquals(pngB, photoB.GetBytes());
        assertEquals(cardB.pinCount(), cardB.getPins().count());
        assertTrue(cardB.getAuthenticationCert().getCertData().Size() > 0);
    }

    @Test
    void theNextXmlDocumentOfACardEndsTheOneBefore() throws Exception {
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "Reader A");
        // A document reads its selection: both stay the caller's until the end.
        JURN_XmlUserRequestedInfo surname = new JURN_XmlUserRequestedInfo();
        surname.add(XMLUserData.XML_SURNAME);
        JURN_XmlUserRequestedInfo everything = new JURN_XmlUserRequestedInfo();
        JURN_EIDXML_Doc first = card.getXmlEIDDoc(surname);
        JURN_EIDXML_Doc second = card.getXmlEIDDoc(everything);

        // The card freed the first document as it made the second.
        assertEquals(List.of(), unrefused(Map.of("first XML document", first), JURN_ExBadUsage.class),
                     "the document before the last");
        assertTrue(second.getEIDXML().contains("<fasko"));
        // The last document still ends with its card.
        Bench.reader("Reader A").releaseCard(true);
        assertThrows(JURN_ExCardChanged.class, second::getEIDXML);
        surname.close();
        everything.close();
    }

    @Test
    void theCallersObjectsAreFreedWhereTheirBlockEnds() {
        JURN_EIDCard card = Bench.insertEIDCard("chip1-kal", "Reader A");
        JURN_ByteArray kept;
        try (JURN_ByteArray csv = card.getID().getCSV();
             JURN_PDFSignature job = new JURN_PDFSignature(System.getProperty("jurn.pdf"))) {
            assertTrue(csv.Size() > 0);
            assertTrue(job.getPageCount() > 0);
            kept = csv;
        }
        // Closed: refused before anything native, as the object called and as an argument.
        IllegalStateException closed = assertThrows(IllegalStateException.class, kept::Size);
        assertEquals("JURN_ByteArray was deleted", closed.getMessage());
        assertThrows(IllegalStateException.class, () -> new JURN_ByteArray(kept));
        kept.close();  // a second close frees nothing twice

        JURN_ByteArray deleted = card.getID().getXML();
        deleted.delete();
        assertThrows(IllegalStateException.class, deleted::GetBytes);
        // A lent object closed by mistake is only let go: the SDK's object stays for the others.
        JURN_ByteArray photo = card.getID().getPhotoObj().getphoto();
        photo.close();
        assertTrue(card.getID().getPhotoObj().getphoto().Size() > 0);
        // An assignment gives back the caller's own array.
        JURN_ByteArray target = new JURN_ByteArray();
        assertEquals(target, target.assign(card.getID().getPhotoObj().getphoto()));
        JURN_ReaderSet.releaseSDK();
        assertTrue(target.Size() > 0);
    }
}
