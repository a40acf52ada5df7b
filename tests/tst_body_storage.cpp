// The body's storage: blocks filled at their tail, views into them, joining
// where views meet, reuse of blocks nobody holds; and the sum of the bounds.
#include "base/body_storage.h"
#include "base/memory_bounds.h"
#include "support/patterns.h"

#include <QtTest>

class TestBodyStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Appends lie side by side in their block, up to its end; the next
    // append begins a block of its own.
    void appendsFillABlockInOrder()
    {
        BodyBlocks blocks(10);
        const BodyBytes a = blocks.append("abcd", 4);
        BodyBytes b = blocks.append("efghijklm", 9);
        const BodyBytes c = blocks.append("jklm", 4);
        QCOMPARE(a.toByteArray(), QByteArray("abcd"));
        QCOMPARE(b.toByteArray(), QByteArray("efghij"));  // what fits
        QCOMPARE(c.toByteArray(), QByteArray("jklm"));
        QVERIFY(a.sharesStorageWith(b));
        QVERIFY(!b.sharesStorageWith(c));
        QCOMPARE(static_cast<const void *>(a.data() + a.size()), static_cast<const void *>(b.data()));
        QCOMPARE(a.storageBytes(), qsizetype(10));
        QVERIFY(blocks.append("x", 0).isEmpty());
    }

    // Views are joined only where the second begins exactly where the first
    // ends in the same block: never across a gap, an overlap, the wrong
    // order or another block.
    void viewsJoinOnlyWhereTheyMeet_data()
    {
        QTest::addColumn<int>("firstAt");
        QTest::addColumn<int>("secondAt");
        QTest::addColumn<bool>("sameBlock");
        QTest::addColumn<bool>("joined");
        QTest::newRow("meeting") << 0 << 4 << true << true;
        QTest::newRow("a gap") << 0 << 5 << true << false;
        QTest::newRow("overlapping") << 0 << 3 << true << false;
        QTest::newRow("the same bytes again") << 0 << 0 << true << false;
        QTest::newRow("the wrong order") << 4 << 0 << true << false;
        QTest::newRow("another block") << 0 << 4 << false << false;
    }
    void viewsJoinOnlyWhereTheyMeet()
    {
        QFETCH(int, firstAt);
        QFETCH(int, secondAt);
        QFETCH(bool, sameBlock);
        QFETCH(bool, joined);
        const QByteArray bytes = "0123456789abcdef";
        const BodyBytes whole = BodyBytes::copyOf(bytes);
        const BodyBytes other = BodyBytes::copyOf(bytes);
        const auto view = [](BodyBytes all, int at) {
            all.takeFront(at);
            return all.takeFront(4);
        };
        BodyBytes first = view(whole, firstAt);
        const BodyBytes second = view(sameBlock ? whole : other, secondAt);
        QCOMPARE(first.join(second), joined);
        QCOMPARE(first.toByteArray(), joined ? bytes.mid(firstAt, 8) : bytes.mid(firstAt, 4));
        QVERIFY(!BodyBytes().join(BodyBytes()));
    }

    void takeFrontHandsOutInOrder()
    {
        BodyBytes rest = BodyBytes::copyOf("abcdefg");
        const BodyBytes ab = rest.takeFront(2);
        QCOMPARE(ab.toByteArray(), QByteArray("ab"));
        QCOMPARE(rest.toByteArray(), QByteArray("cdefg"));
        const BodyBytes all = rest.takeFront(100);
        QCOMPARE(all.toByteArray(), QByteArray("cdefg"));
        QVERIFY(rest.isEmpty());
        QVERIFY(ab.sharesStorageWith(all));
        QVERIFY(rest.takeFront(1).isEmpty());
    }

    // A block lives as long as a view of it, and no longer.
    void storageLivesAsLongAsItsViews()
    {
        const qsizetype before = BodyBytes::storageAlive();
        {
            BodyBlocks blocks(100);
            BodyBytes view = blocks.append("abc", 3);
            QCOMPARE(BodyBytes::storageAlive(), before + 100);
            blocks.release();
            QCOMPARE(BodyBytes::storageAlive(), before + 100);  // the view still holds it
            const BodyBytes copy = view;
            view = {};
            QCOMPARE(copy.toByteArray(), QByteArray("abc"));
        }
        QCOMPARE(BodyBytes::storageAlive(), before);
    }

    // A block is filled from its beginning again only once nobody but the
    // pool holds it; a block that a view still holds keeps its bytes, and
    // the pool keeps no more blocks than it may.
    void blocksAreReusedOnlyWhenNobodyHoldsThem()
    {
        constexpr qsizetype kBlock = 8;
        BodyBlocks blocks(kBlock, 3 * kBlock);  // at most three pooled
        std::vector<BodyBytes> held;
        for (int i = 0; i < 5; ++i)
            held.push_back(blocks.append(patternBytes(kBlock, i).constData(), kBlock));
        for (int i = 0; i < 5; ++i) {
            QVERIFY(held[size_t(i)].toByteArray() == patternBytes(kBlock, i));
            for (int j = 0; j < i; ++j)
                QVERIFY(!held[size_t(i)].sharesStorageWith(held[size_t(j)]));
        }
        const qsizetype alive = BodyBytes::storageAlive();
        const char *const pooled = held[1].data();
        held[1] = {};
        held[4] = {};  // beyond what the pool keeps: freed
        QCOMPARE(BodyBytes::storageAlive(), alive - kBlock);
        const BodyBytes again = blocks.append("new", 3);
        QCOMPARE(static_cast<const void *>(again.data()), static_cast<const void *>(pooled));  // the same storage
        QCOMPARE(BodyBytes::storageAlive(), alive - kBlock);
        for (int i : {0, 2, 3})
            QVERIFY(held[size_t(i)].toByteArray() == patternBytes(kBlock, i));
    }

    // The sum in memory_bounds.h, from the parts as each user applies them.
    void theBoundsAddUpToTheMemoryTarget()
    {
        using namespace MemoryBounds;
        const qsizetype buffer = (kBufferedBlocks + 1) * kStorageBlockBytes;  // with GetChunk's block
        const qsizetype outputFile = (1 + kFileBlocksQueued + 1) * kFileBlockBytes;  // collected, queued, writing
        QCOMPARE(buffer, 2 * kMiB);
        QCOMPARE(buffer + outputFile, kMostBodyStorage);
        QVERIFY(kMostBodyStorage <= 4 * kMiB);
        QVERIFY(kPooledBytes >= kMostBodyStorage);
    }
};

QTEST_GUILESS_MAIN(TestBodyStorage)
#include "tst_body_storage.moc"
