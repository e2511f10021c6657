package zq.hoxan.eid;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.Callable;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Card events reach a Java callback on the card layer's thread; many Java threads read at once. */
class EventsAndThreadsTest extends BindingTestBase {
    private static final int PRESENT = 0x20;  // SCARD_STATE_PRESENT in the reader-state word

    private static final class Event {
        final long result;
        final long state;
        final Object data;
        final String thread;
        Event(long result, long state, Object data) {
            this.result = result;
            this.state = state;
            this.data = data;
            this.thread = Thread.currentThread().getName();
        }
    }

    /** Waits for the first event whose card state matches; the bound only ends a failing test. */
    private static Event next(BlockingQueue<Event> events, boolean present) throws InterruptedException {
        while (true) {
            Event event = events.poll(120, TimeUnit.SECONDS);
            if (event == null)
                throw new AssertionError("no card event");
            if (((event.state & PRESENT) != 0) == present)
                return event;
        }
    }

    @Test
    void insertAndRemovalReachTheCallback() throws Exception {
        BlockingQueue<Event> events = new LinkedBlockingQueue<>();
        JURN_ReaderContext reader = Bench.reader("Reader A");
        Object data = new Object();
        long handle = reader.SetEventCallback((result, state, d) -> events.add(new Event(result, state, d)), data);
        Bench.insert("chip1-vob", "Reader A");
        Event inserted = next(events, true);
        assertEquals(0, inserted.result);
        assertEquals(data, inserted.data);
        assertTrue(!inserted.thread.equals(Thread.currentThread().getName()));
        Bench.remove("Reader A");
        next(events, false);
        reader.StopEventCallback(handle);
        reader.StopEventCallback(handle);  // a handle with no record: the SDK's stop, nothing freed
    }

    /** A stop the SDK refuses, given the reader object the callback was registered on and its handle. */
    private interface RefusedStop {
        void stop(JURN_ReaderContext registeredOn, long handle);
    }

    static Stream<Arguments> refusedStops() {
        return Stream.of(
            Arguments.of("through another reader's object", (RefusedStop) (registeredOn, handle) ->
                assertThrows(JURN_ExParamRange.class, () -> Bench.reader("PinPad B").StopEventCallback(handle))),
            Arguments.of("through the object releaseReaders(true) freed", (RefusedStop) (registeredOn, handle) -> {
                JURN_ReaderSet.instance().releaseReaders(true);
                assertThrows(JURN_ExReaderSetChanged.class, () -> registeredOn.StopEventCallback(handle));
            }));
    }

    /** A stop that throws ends nothing: the callback goes on and hears the next card. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("refusedStops")
    void aRefusedStopKeepsTheCallback(String name, RefusedStop refused) throws Exception {
        BlockingQueue<Event> events = new LinkedBlockingQueue<>();
        JURN_ReaderContext reader = Bench.reader("Reader A");
        long handle = reader.SetEventCallback((result, state, d) -> events.add(new Event(result, state, d)), null);
        next(events, false);  // the first call: the reader as it is
        refused.stop(reader, handle);
        Bench.insert("chip1-vob", "Reader A");
        next(events, true);
        assertTrue(Bench.reader("Reader A").StopEventCallback(handle));
    }

    /** A callback that stops its own handle is told that it still runs; a stop from outside waits. */
    @Test
    void aCallbackThatStopsItselfIsToldItStillRuns() throws Exception {
        BlockingQueue<Boolean> results = new LinkedBlockingQueue<>();
        JURN_ReaderContext reader = Bench.reader("Reader A");
        CountDownLatch registered = new CountDownLatch(1);
        long[] handle = new long[1];
        handle[0] = reader.SetEventCallback((result, state, d) -> {
            try {
                registered.await();
            } catch (InterruptedException e) {
                throw new IllegalStateException(e);
            }
            results.add(reader.StopEventCallback(handle[0]));
        }, null);
        registered.countDown();
        assertEquals(Boolean.FALSE, results.poll(120, TimeUnit.SECONDS));
        assertTrue(reader.StopEventCallback(handle[0]));
    }

    @Test
    void eventsEndWithTheSdk() throws Exception {
        BlockingQueue<Event> events = new LinkedBlockingQueue<>();
        Bench.reader("Reader A").SetEventCallback((result, state, d) -> events.add(new Event(result, state, d)), null);
        Bench.insert("chip0-vob", "Reader A");
        next(events, true);
        JURN_ReaderSet.releaseSDK();
        // After the release a card change calls nothing; a new registration works again.
        Bench.remove("Reader A");
        BlockingQueue<Event> later = new LinkedBlockingQueue<>();
        Bench.reader("Reader A").SetEventCallback((result, state, d) -> later.add(new Event(result, state, d)), null);
        Bench.insert("chip1-kal", "Reader A");
        next(later, true);
        assertTrue(events.stream().noneMatch(e -> (e.state & PRESENT) == 0), "no event after the release");
    }

    @Test
    void aCallbackThatThrowsIsReportedAndTheEventsGoOn() throws Exception {
        BlockingQueue<Event> events = new LinkedBlockingQueue<>();
        BlockingQueue<Throwable> reported = new LinkedBlockingQueue<>();
        String text = "callback failed on purpose " + System.nanoTime();
        Thread.UncaughtExceptionHandler before = Thread.getDefaultUncaughtExceptionHandler();
        Thread.setDefaultUncaughtExceptionHandler((thread, failure) -> reported.add(failure));
        try {
            Bench.reader("Reader A").SetEventCallback((result, state, d) -> {
                events.add(new Event(result, state, d));
                if ((state & PRESENT) != 0)
                    throw new IllegalStateException(text);
            }, null);
            Bench.insert("chip1-vob", "Reader A");
            next(events, true);
            // The removal's event comes after the insertion's failure was reported.
            Bench.remove("Reader A");
            next(events, false);
        } finally {
            Thread.setDefaultUncaughtExceptionHandler(before);
        }
        Throwable failure = reported.poll();
        assertTrue(failure instanceof IllegalStateException && text.equals(failure.getMessage()), String.valueOf(failure));
        Path log = Path.of(System.getenv("XDG_DATA_HOME"), ".JURN_0.log");  // the log folder "$home"
        assertTrue(Files.readString(log).contains("A card-event callback raised java.lang.IllegalStateException: " + text),
                   "the log holds the failure");
    }

    @Test
    void manyThreadsReadAtOnce() throws Exception {
        JURN_EIDCard card = Bench.insertEIDCard("chip1-vob", "Reader A");
        String surname = card.getID().getSurname();
        ExecutorService pool = Executors.newFixedThreadPool(8);
        try {
            List<Callable<String>> reads = new ArrayList<>();
            for (int i = 0; i < 64; ++i) {
                final int n = i;
                reads.add(() -> n % 2 == 0 ? Bench.reader("Reader A").getEIDCard().getID().getSurname()
                                           : card.getID().getSurname());
            }
            for (Future<String> read : pool.invokeAll(reads))
                assertEquals(surname, read.get());
        } finally {
            pool.shutdown();
        }
    }
}
