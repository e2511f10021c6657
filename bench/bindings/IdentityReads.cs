// The .NET side of the bindings' benchmark: warm reads of the identity's text fields (those of the
// SDK's benchmark) of the card in the first reader, then the resident memory while many calls return
// byte arrays by value.
// Prints "dotnet <seconds>" and "rss <calls> <KiB>" lines.
using System;
using System.Diagnostics;
using System.IO;
using zq.hoxan.eid;

static class IdentityReads {
    static long ReadAllFields(JURN_EId id) {
        long total = 0;
        foreach (string field in IdentityTextFields.Read(id))
            total += field.Length;
        return total;
    }

    static long ResidentKiB() {
        foreach (string line in File.ReadAllLines("/proc/self/status"))
            if (line.StartsWith("VmRSS:"))
                return long.Parse(line.Substring(6).Trim().Split(' ')[0]);
        return -1;
    }

    static void Main(string[] args) {
        int count = args.Length > 0 ? int.Parse(args[0]) : 10000;
        int byteCalls = args.Length > 1 ? int.Parse(args[1]) : 100000;
        JURN_ReaderSet.initSDK();
        try {
            JURN_EIDCard card = JURN_ReaderSet.instance().getReader().getEIDCard();
            long checksum = ReadAllFields(card.getID());
            for (int i = 0; i < count; ++i)  // the runtime compiles the calls first
                checksum += ReadAllFields(card.getID());
            Stopwatch watch = Stopwatch.StartNew();
            for (int i = 0; i < count; ++i)
                checksum += ReadAllFields(card.getID());
            Console.WriteLine("dotnet {0:F6} {1}", watch.Elapsed.TotalSeconds, checksum);
            JURN_EId id = card.getID();
            for (int i = 1; i <= byteCalls; ++i) {
                using (JURN_ByteArray csv = id.getCSV())  // freed where the block ends
                    checksum += csv.Size();
                if (i % 10000 == 0)
                    Console.WriteLine("rss {0} {1}", i, ResidentKiB());
            }
        } finally {
            JURN_ReaderSet.releaseSDK();
        }
    }
}
