package zq.hoxan.eid.bench;

import java.nio.file.Files;
import java.nio.file.Path;
import zq.hoxan.eid.JURN_ByteArray;
import zq.hoxan.eid.JURN_EIDCard;
import zq.hoxan.eid.JURN_EId;
import zq.hoxan.eid.JURN_ReaderSet;

/**
 * The Java side of the bindings' benchmark: warm reads of the identity's text fields (those of the
 * SDK's benchmark) of the card in the first reader, then the resident memory while many calls
 * return byte arrays by value.
 * Prints "java <seconds>" and "rss <calls> <KiB>" lines.
 */
public final class IdentityReads {
    private static long readAllFields(JURN_EId id) {
        long total = 0;
        for (String field : IdentityTextFields.read(id))
            total += field.length();
        return total;
    }

    private static long residentKiB() throws Exception {
        for (String line : Files.readAllLines(Path.of("/proc/self/status")))
            if (line.startsWith("VmRSS:"))
                return Long.parseLong(line.replaceAll("[^0-9]", ""));
        return -1;
    }

    public static void main(String[] args) throws Exception {
        int count = args.length > 0 ? Integer.parseInt(args[0]) : 10000;
        int byteCalls = args.length > 1 ? Integer.parseInt(args[1]) : 100000;
        JURN_ReaderSet.initSDK();
        try {
            JURN_EIDCard card = JURN_ReaderSet.instance().getReader().getEIDCard();
            long checksum = readAllFields(card.getID());
            // The Java machine compiles the calls first: a run of the same length before the timing.
            for (int i = 0; i < count; ++i)
                checksum += readAllFields(card.getID());
            long start = System.nanoTime();
            for (int i = 0; i < count; ++i)
                checksum += readAllFields(card.getID());
            System.out.printf("java %.6f %d%n", (System.nanoTime() - start) / 1e9, checksum);

            // Byte arrays returned by value, each freed where its block ends.
            JURN_EId id = card.getID();
            for (int i = 1; i <= byteCalls; ++i) {
                try (JURN_ByteArray csv = id.getCSV()) {
                    checksum += csv.Size();
                }
                if (i % 10000 == 0)
                    System.out.printf("rss %d %d%n", i, residentKiB());
            }
        } finally {
            JURN_ReaderSet.releaseSDK();
        }
    }
}
