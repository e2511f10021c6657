package zq.hoxan.eid;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The simulated readers of the test program's pcscd bench, driven through cardsim-ctl, and the
 * generated card images. The paths come from system properties that CTest sets.
 */
final class Bench {
    static final String AUTH_PIN = "1234";
    static final String SIGN_PIN = "123456";
    static final String[] PROFILES = {"chip0-vob", "chip0-kal", "chip1-vob", "chip1-kal"};

    private Bench() {}

    static Path images() {
        return Path.of(System.getProperty("jurn.images"));
    }

    /** Runs cardsim-ctl with the request for the reader whose name holds readerPart; returns its output. */
    static String control(String readerPart, String... request) {
        List<String> command = new ArrayList<>();
        command.add(System.getProperty("jurn.cardsimCtl"));
        command.add(readerPart);
        command.addAll(List.of(request));
        try {
            Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
            String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
            if (process.waitFor() != 0)
                throw new IllegalStateException("cardsim-ctl " + String.join(" ", request) + ": " + output);
            return output;
        } catch (IOException | InterruptedException e) {
            throw new IllegalStateException(e);
        }
    }

    /** Inserts a generated card; returns once pcscd has seen it. */
    static void insert(String profile, String readerPart) {
        control(readerPart, "insert", images().resolve("cards/" + profile + "/image.json").toString());
    }

    static void remove(String readerPart) {
        control(readerPart, "remove");
    }

    static void keypad(String readerPart, String... entries) {
        List<String> request = new ArrayList<>();
        request.add("keypad");
        request.addAll(List.of(entries));
        control(readerPart, request.toArray(new String[0]));
    }

    static JURN_ReaderContext reader(String readerPart) {
        JURN_ReaderSet set = JURN_ReaderSet.instance();
        for (String name : set.readerList(true))
            if (name.contains(readerPart))
                return set.getReaderByName(name);
        throw new IllegalStateException("no reader named like " + readerPart);
    }

    static JURN_EIDCard insertEIDCard(String profile, String readerPart) {
        insert(profile, readerPart);
        return reader(readerPart).getEIDCard();
    }

    /** The card generator's record of a card's identity fields (identity.tsv). */
    static Map<String, String> identityRecord(String profile) throws IOException {
        Map<String, String> fields = new LinkedHashMap<>();
        for (String line : Files.readAllLines(images().resolve("cards/" + profile + "/identity.tsv"))) {
            int tab = line.indexOf('\t');
            if (tab > 0)
                fields.put(line.substring(0, tab), line.substring(tab + 1));
        }
        return fields;
    }

    /** The certificates folder of an installation: the root and the security object's CA. */
    static void installCertificates() throws IOException {
        Path folder = Path.of(System.getenv("XDG_DATA_HOME"), "eidstore", "certs");
        Files.createDirectories(folder);
        for (String name : new String[] {"root-ca.der", "sod-ca.der"})
            Files.copy(images().resolve("pki/certs/" + name), folder.resolve(name),
                       java.nio.file.StandardCopyOption.REPLACE_EXISTING);
    }

    /** Ends the SDK and empties the two readers the tests use. */
    static void reset() {
        JURN_ReaderSet.releaseSDK();
        control("Reader A", "reset");
        control("PinPad B", "reset");
    }
}
