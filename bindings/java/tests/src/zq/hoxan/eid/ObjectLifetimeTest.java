package zq.hoxan.eid;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/** Objects kept past their end: the SDK's after releaseSDK, the caller's after close or delete. */
class ObjectLifetimeTest extends BindingTestBase {
    private static final String PACKAGE = JURN_Object.class.getPackageName();

    /** Every object the SDK lends for a card, by name. */
    private static Map<String, Object> lentObjects() {
        Map<String, Object> lent = new LinkedHashMap<>();
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "Reader A");
        JURN_EId id = card.getID();
        JURN_Certificate cert = card.getAuthenticationCert();
        JURN_Pins pins = card.getPins();
        lent.put("reader set", JURN_ReaderSet.instance());
        lent.put("reader", Bench.reader("Reader A"));
        lent.put("card", card);
        lent.put("identity", id);
        lent.put("photo", id.getPhotoObj());
        lent.put("photo bytes", id.getPhotoObj().getphoto());
        lent.put("card authentication key", id.getCardAuthKeyObj());
        lent.put("root CA key", card.getRootCAPubKey());
        lent.put("security object", card.getSod());
        lent.put("version", card.getVersionInfo());
        lent.put("XML document", card.getXmlEIDDoc(new JURN_XmlUserRequestedInfo()));
        lent.put("PINs", pins);
        lent.put("PIN", pins.getPinByPinRef(JURN_Pin.AUTH_PIN));
        lent.put("certificates", card.getCertificates());
        lent.put("certificate", cert);
        lent.put("certificate bytes", cert.getCertData());
        return lent;
    }

    /** A value that each parameter type accepts, so that only the object called decides the outcome. */
    private static Object[] arguments(Method method) {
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
        }
        return values;
    }

    /** What each public instance method of the binding's classes gives on the object; "" when it returns. */
    private static List<String> outcomes(String name, Object object) throws IllegalAccessException {
        List<String> outcomes = new ArrayList<>();
        for (Method method : object.getClass().getMethods()) {
            boolean ours = method.getDeclaringClass().getPackageName().equals(PACKAGE);
            if (!ours || Modifier.isStatic(method.getModifiers()) || method.getName().equals("delete")
                || method.getName().equals("close"))
                continue;
            try {
                method.invoke(object, arguments(method));
                outcomes.add(name + "." + method.getName() + ": returned");
            } catch (InvocationTargetException e) {
                if (!(e.getCause() instanceof JURN_ExReaderSetChanged))
                    outcomes.add(name + "." + method.getName() + ": " + e.getCause());
            }
        }
        return outcomes;
    }

    @Test
    void everyObjectOfAReleasedSdkRefusesItsCalls() throws Exception {
        Map<String, Object> lent = lentObjects();
        JURN_ByteArray certBytes = (JURN_ByteArray) lent.get("certificate bytes");
        byte[] der = certBytes.GetBytes();
        // The caller's copy of lent bytes is the caller's: it outlives the SDK.
        JURN_ByteArray copy = new JURN_ByteArray(certBytes);
        JURN_ReaderSet.releaseSDK();

        List<String> unrefused = new ArrayList<>();
        for (Map.Entry<String, Object> entry : lent.entrySet())
            unrefused.addAll(outcomes(entry.getKey(), entry.getValue()));
        assertEquals(List.of(), unrefused, "calls on objects of the released SDK");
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
