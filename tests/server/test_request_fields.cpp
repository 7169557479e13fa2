// What the service reads from a request before anything is stored: names, fields, JSON,
// languages, the client behind a proxy, the rate limit and the command line.
#include "server/clients.h"
#include "server/http_parser.h"
#include "server/options.h"
#include "server/request_fields.h"
#include "server/storage.h"

#include <QtTest>

using namespace vantrell::highscores;

class TestRequestFields : public QObject {
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("stored"); // empty with a problem
        QTest::addColumn<int>("problem");
        const auto ok = int(NameProblem::None), tooLong = int(NameProblem::TooLong),
                   notUtf8 = int(NameProblem::NotUtf8), control = int(NameProblem::Control);
        QTest::newRow("plain") << QByteArray("Anna Lux") << QByteArray("Anna Lux") << ok;
        QTest::newRow("tab around") << QByteArray("  Anna \t") << QByteArray() << control;
        QTest::newRow("spaces around") << QByteArray("  Anna  ") << QByteArray("Anna") << ok;
        QTest::newRow("empty") << QByteArray() << QByteArray() << ok;
        QTest::newRow("markup stays text") << QByteArray("<script>x</script>") << QByteArray("<script>x</script>") << ok;
        QTest::newRow("decomposed umlaut composed") << QByteArray("Jo\xcc\x88rg") << QByteArray("J\xc3\xb6rg") << ok;
        QTest::newRow("right to left") << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d") << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d") << ok;
        QTest::newRow("30 letters") << QByteArray(30, 'x') << QByteArray(30, 'x') << ok;
        QTest::newRow("31 letters") << QByteArray(31, 'x') << QByteArray() << tooLong;
        QByteArray flags, accented, family;
        for (int i = 0; i < 30; ++i) {
            flags += "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"; // one flag: two code points
            accented += "a\xcc\x81\xcc\xa3";              // one letter with two marks
            family += "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";
        }
        QTest::newRow("30 flags") << flags << flags << ok;
        QTest::newRow("31 flags") << flags + "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa" << QByteArray() << tooLong;
        QTest::newRow("30 letters with marks") << accented << QByteArray() << -1; // stored composed where it can be
        QTest::newRow("30 joined families") << family << family << ok;
        QTest::newRow("a kilobyte of marks") << QByteArray("a") + QByteArray(600, '\xcc').replace("\xcc", "\xcc\x81")
                                            << QByteArray() << tooLong;
        QTest::newRow("tab") << QByteArray("a\tb") << QByteArray() << control;
        QTest::newRow("delete") << QByteArray("a\x7f") << QByteArray() << control;
        QTest::newRow("C1 next line") << QByteArray("a\xc2\x85") << QByteArray() << control;
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray() << control;
        QTest::newRow("lone continuation") << QByteArray("a\x80") << QByteArray() << notUtf8;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray() << notUtf8;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray() << notUtf8;
        QTest::newRow("cut short") << QByteArray("\xe2\x82") << QByteArray() << notUtf8;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QByteArray() << notUtf8;
        QTest::newRow("Latin-1") << QByteArray("J\xf6rg") << QByteArray() << notUtf8;
    }
    void names()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, stored);
        QFETCH(int, problem);
        const CheckedName checked = checkName(std::string_view(raw.constData(), std::size_t(raw.size())));
        if (problem < 0) { // accepted; what is stored is checked elsewhere
            QCOMPARE(int(checked.problem), int(NameProblem::None));
            return;
        }
        QCOMPARE(int(checked.problem), problem);
        QCOMPARE(QByteArray::fromStdString(checked.name), stored);
        QCOMPARE(nameProblemText(checked.problem).empty(), problem == int(NameProblem::None));
    }

    void fieldsAndNumbers()
    {
        const auto fields = parseFields("ziel=medsudokuhighscore&name=J%C3%B6rg+M%c3%a4%C3%9F%20x&&code=1&code=2&flag");
        QVERIFY(fields);
        QCOMPARE(*findField(*fields, "name"), std::string("J\xc3\xb6rg M\xc3\xa4\xc3\x9f x"));
        QCOMPARE(*findField(*fields, "code"), std::string("1")); // the first of two
        QCOMPARE(*findField(*fields, "flag"), std::string());
        QVERIFY(!findField(*fields, "absent"));
        for (const char *broken : {"a=%", "a=%4", "a=%zz", "a=b%2", "%g1=b"})
            QVERIFY2(!parseFields(broken), broken);
        QCOMPARE(parseNumber("42", 1, 100), 42LL);
        for (const char *bad : {"", "0", "101", "+5", " 5", "5 ", "1e2", "99999999999999999999"})
            QVERIFY2(!parseNumber(bad, 1, 100), bad);
    }

    void jsonSubmission_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name"); // or the start of the error
        QTest::addColumn<bool>("accepted");
        QTest::newRow("both") << QByteArray(R"({"name":"Ann","code":"123"})") << "Ann" << true;
        QTest::newRow("no name") << QByteArray(R"({"code":"123"})") << "" << true;
        QTest::newRow("escaped") << QByteArray(R"({"name":"J\u00f6rg","code":"1"})") << QString::fromUtf8("Jörg") << true;
        QTest::newRow("no code") << QByteArray(R"({"name":"Ann"})") << "\"code\" must be" << false;
        QTest::newRow("number code") << QByteArray(R"({"code":123})") << "\"code\" must be" << false;
        QTest::newRow("null name") << QByteArray(R"({"name":null,"code":"1"})") << "\"name\" must be" << false;
        QTest::newRow("array") << QByteArray(R"(["Ann","123"])") << "the body must be" << false;
        QTest::newRow("truncated") << QByteArray(R"({"name":"Ann")") << "the body is not" << false;
        QTest::newRow("invalid UTF-8") << QByteArray("{\"name\":\"\xff\",\"code\":\"1\"}") << "the body is not" << false;
        QTest::newRow("empty") << QByteArray() << "the body is not" << false;
        QTest::newRow("deep") << QByteArray(2000, '[') << "the body is not" << false;
    }
    void jsonSubmission()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const auto parsed = parseJsonSubmission(body.toStdString());
        QCOMPARE(std::holds_alternative<SubmissionFields>(parsed), accepted);
        if (accepted)
            QCOMPARE(QString::fromStdString(std::get<SubmissionFields>(parsed).name), name);
        else
            QVERIFY(QString::fromStdString(std::get<std::string>(parsed)).startsWith(name));
    }

    void languages_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("german");
        QTest::newRow("none") << "" << false;
        QTest::newRow("German") << "de" << true;
        QTest::newRow("Austrian German first") << "de-AT,de;q=0.9,en;q=0.8" << true;
        QTest::newRow("English first") << "en-US,en;q=0.9,de;q=0.8" << false;
        QTest::newRow("German weighed higher") << "en;q=0.5, DE;q=0.7" << true;
        QTest::newRow("equal weights: English") << "de;q=0.5,en;q=0.5" << false;
        QTest::newRow("German refused") << "de;q=0, fr" << false;
        QTest::newRow("only French") << "fr-FR,fr;q=0.9" << false;
        QTest::newRow("anything, German less") << "*;q=0.8,de;q=0.5" << false;
        QTest::newRow("anything, English refused") << "en;q=0,*" << true;
        QTest::newRow("nonsense") << ";;,,q=,de;q=x" << false;
    }
    void languages()
    {
        QFETCH(QString, header);
        QFETCH(bool, german);
        QCOMPARE(pickLanguage(header.toStdString()) == Language::German, german);
    }

    void clientBehindProxies_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("forwardedFor");
        QTest::addColumn<QString>("client");
        QTest::newRow("no proxy") << "192.0.2.7" << "" << "192.0.2.7";
        QTest::newRow("header from an untrusted peer") << "192.0.2.7" << "198.51.100.1" << "192.0.2.7";
        QTest::newRow("trusted proxy") << "10.0.0.1" << "198.51.100.1" << "198.51.100.1";
        QTest::newRow("client wrote its own header") << "10.0.0.1" << "1.2.3.4, 198.51.100.1" << "198.51.100.1";
        QTest::newRow("two trusted hops") << "10.0.0.1" << "198.51.100.1, 10.0.0.2" << "198.51.100.1";
        QTest::newRow("only proxies") << "10.0.0.1" << "10.0.0.2" << "10.0.0.2";
        QTest::newRow("garbage") << "10.0.0.1" << "<script>, 10.0.0.2" << "10.0.0.2";
        QTest::newRow("trusted proxy, no header") << "10.0.0.1" << "" << "10.0.0.1";
        QTest::newRow("IPv6 written long") << "10.0.0.1" << "2001:DB8:0:0::1" << "2001:db8::1";
        QTest::newRow("IPv4-mapped is IPv4") << "10.0.0.1" << "::ffff:198.51.100.7" << "198.51.100.7";
        QTest::newRow("IPv4-mapped proxy is trusted") << "10.0.0.1" << "198.51.100.7, ::FFFF:10.0.0.2" << "198.51.100.7";
    }
    void clientBehindProxies()
    {
        QFETCH(QString, peer);
        QFETCH(QString, forwardedFor);
        QFETCH(QString, client);
        QCOMPARE(QString::fromStdString(clientAddress(peer.toStdString(), forwardedFor.toStdString(), {"10.0.0.1", "10.0.0.2"})),
                 client);
    }

    void rateLimit()
    {
        using namespace std::chrono_literals;
        const RateLimiter::Clock::time_point t0{};
        RateLimiter limiter(2);
        QCOMPARE(limiter.take("192.0.2.1", t0), 0);
        QCOMPARE(limiter.take("192.0.2.1", t0), 0);
        QCOMPARE(limiter.take("192.0.2.1", t0 + 1s), 29); // one comes back every 30 s
        QCOMPARE(limiter.take("192.0.2.2", t0 + 1s), 0);   // another client
        QCOMPARE(limiter.take("192.0.2.1", t0 + 30s), 0);
        QCOMPARE(limiter.take("192.0.2.1", t0 + 31s), 29);
        // One /64 network is one client.
        QCOMPARE(limiter.take("2001:db8:1:2::1", t0), 0);
        QCOMPARE(limiter.take("2001:db8:1:2::ffff", t0), 0);
        QVERIFY(limiter.take("2001:db8:1:2:aaaa::1", t0) > 0);
        QCOMPARE(limiter.take("2001:db8:1:3::1", t0), 0);
        // IPv4 clients forwarded as mapped IPv6 addresses count one by one, not as ::/64.
        for (int n = 0; n < 4; ++n) {
            std::string client;
            QVERIFY(canonicalAddress("::ffff:198.51." + std::to_string(n) + ".7", client));
            QCOMPARE(limiter.take(client, t0), 0);
        }
        RateLimiter none(0);
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(none.take("192.0.2.1", t0), 0);
    }

    // The head rules that keep one request from being read as two (or two as one).
    void requestHeads_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("parse");
        QTest::addColumn<QString>("seen"); // "method target length forwarded-for" when complete
        const int complete = int(HeadParse::Complete), malformed = int(HeadParse::Malformed),
                  incomplete = int(HeadParse::Incomplete), version = int(HeadParse::VersionUnsupported);
        QTest::newRow("plain") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n\r\n") << complete << "GET / - -";
        QTest::newRow("leading blank lines")
            << QByteArray("\r\n\nPOST /x?y HTTP/1.1\r\nHost: a\r\nContent-Length: 12\r\n\r\n") << complete << "POST /x?y 12 -";
        // A bare line feed is where two readers of one stream disagree on where a field ends.
        QTest::newRow("bare line feeds") << QByteArray("POST /x?y HTTP/1.1\nHost: a\nContent-Length: 12\n\n") << malformed << "";
        QTest::newRow("bare line feed in a field") << QByteArray("GET / HTTP/1.1\r\nHost: a\nX: b\r\n\r\n") << malformed << "";
        QTest::newRow("folded with a tab") << QByteArray("GET / HTTP/1.1\r\nX-A: b\r\n\tHost: a\r\n\r\n") << malformed << "";
        QTest::newRow("chunks") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n")
                                << int(HeadParse::LengthRequired) << "";
        QTest::newRow("chunks, then a length")
            << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\nContent-Length: 5\r\n\r\n") << malformed << "";
        QTest::newRow("body over the limit") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 4097\r\n\r\n")
                                             << int(HeadParse::BodyTooLarge) << "";
        QTest::newRow("head over the limit") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nX: " + QByteArray(8200, 'a') + "\r\n\r\n")
                                             << int(HeadParse::TooLarge) << "";
        QTest::newRow("head over the limit, not yet whole") << QByteArray("GET /" + QByteArray(8200, 'a'))
                                                            << int(HeadParse::TooLarge) << "";
        QTest::newRow("HTTP/1.0 keeps one host") << QByteArray("GET / HTTP/1.0\r\nHost: a\r\nHost: a\r\n\r\n") << malformed << "";
        QTest::newRow("HTTP/1.0 needs no host") << QByteArray("HEAD / HTTP/1.0\r\n\r\n") << complete << "HEAD / - -";
        QTest::newRow("forwarded twice")
            << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nX-Forwarded-For: 1.1.1.1\r\nx-forwarded-for:  2.2.2.2 \r\n\r\n")
            << complete << "GET / - 1.1.1.1, 2.2.2.2";
        QTest::newRow("equal lengths") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\n")
                                       << complete << "POST / 5 -";
        QTest::newRow("not yet whole") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n") << incomplete << "";
        QTest::newRow("no host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << malformed << "";
        QTest::newRow("two hosts") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n") << malformed << "";
        QTest::newRow("lengths differ") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n")
                                        << malformed << "";
        QTest::newRow("length and chunks")
            << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n") << malformed << "";
        QTest::newRow("signed length") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: +5\r\n\r\n") << malformed << "";
        QTest::newRow("folded field") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nX-A: b\r\n c\r\n\r\n") << malformed << "";
        QTest::newRow("space before colon") << QByteArray("GET / HTTP/1.1\r\nHost : a\r\n\r\n") << malformed << "";
        QTest::newRow("control in a value") << QByteArray("GET / HTTP/1.1\r\nHost: a\x01\r\n\r\n") << malformed << "";
        QTest::newRow("space in the target") << QByteArray("GET /a b HTTP/1.1\r\nHost: a\r\n\r\n") << malformed << "";
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << malformed << "";
        QTest::newRow("HTTP/2.0") << QByteArray("GET / HTTP/2.0\r\nHost: a\r\n\r\n") << version << "";
        QTest::newRow("no method") << QByteArray(" / HTTP/1.1\r\nHost: a\r\n\r\n") << malformed << "";
    }
    void requestHeads()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, parse);
        QFETCH(QString, seen);
        RequestHead h;
        const std::string data = head.toStdString();
        QCOMPARE(int(parseRequestHead(data, h)), parse);
        if (parse != int(HeadParse::Complete))
            return;
        QCOMPARE(h.headBytes, data.size());
        QCOMPARE(QString("%1 %2 %3 %4")
                     .arg(QString::fromStdString(std::string(h.method)), QString::fromStdString(std::string(h.target)),
                          h.contentLength ? QString::number(*h.contentLength) : "-",
                          h.forwardedFor.empty() ? "-" : QString::fromStdString(h.forwardedFor)),
                 seen);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("outcome"); // "host port database rate proxies threads pool", or the error's start
        QTest::newRow("defaults") << QStringList{} << "127.0.0.1 8080  10  0 16";
        QTest::newRow("all") << QStringList{"--listen", "0.0.0.0:80", "--database=sqlite:/var/h.db", "--rate-limit", "0",
                                            "--trusted-proxy", "127.0.0.1", "--trusted-proxy=::1", "--threads", "4",
                                            "--pool=3"}
                             << "0.0.0.0 80 sqlite:/var/h.db 0 127.0.0.1,::1 4 3";
        QTest::newRow("IPv6 listen") << QStringList{"--listen", "[::1]:0"} << "::1 0  10  0 16";
        QTest::newRow("unknown") << QStringList{"--port", "80"} << "unknown option --port";
        QTest::newRow("no value") << QStringList{"--listen"} << "--listen needs a value";
        QTest::newRow("no port") << QStringList{"--listen", "localhost"} << "--listen needs HOST:PORT";
        QTest::newRow("port too big") << QStringList{"--listen", "localhost:65536"} << "--listen needs a port";
        QTest::newRow("negative rate") << QStringList{"--rate-limit", "-1"} << "--rate-limit needs";
        QTest::newRow("proxy name") << QStringList{"--trusted-proxy", "proxy.local"} << "--trusted-proxy needs";
        QTest::newRow("no threads") << QStringList{"--threads", "0"} << "--threads needs";
        QTest::newRow("no pool") << QStringList{"--pool", "0"} << "--pool needs";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, outcome);
        std::vector<std::string> args;
        for (const QString &a : arguments)
            args.push_back(a.toStdString());
        const auto parsed = parseOptions(args);
        if (const auto *error = std::get_if<std::string>(&parsed)) {
            QVERIFY2(QString::fromStdString(*error).startsWith(outcome), error->c_str());
            return;
        }
        const Options &o = std::get<Options>(parsed);
        QStringList proxies;
        for (const auto &p : o.trustedProxies)
            proxies << QString::fromStdString(p);
        QCOMPARE(QString("%1 %2 %3 %4 %5 %6 %7")
                     .arg(QString::fromStdString(o.host))
                     .arg(o.port)
                     .arg(QString::fromStdString(o.database))
                     .arg(o.rateLimit)
                     .arg(proxies.join(','))
                     .arg(o.threads)
                     .arg(o.pool),
                 outcome);
        QCOMPARE(defaultDatabase("/var/lib/vantrell-highscores:/var/lib/other"),
                 std::string("sqlite:/var/lib/vantrell-highscores/highscores.db"));
        QCOMPARE(defaultDatabase(nullptr), std::string("sqlite:highscores.db"));
    }

    // The start line and error messages name the database without its password.
    void addressForTheLog()
    {
        const std::pair<const char *, const char *> rows[] = {
            {"postgresql://list:s3cret@db.example.org:5432/highscores", "postgresql://list@db.example.org:5432/highscores"},
            {"postgresql://list@/highscores?host=/run/pg&password=s3cret", "postgresql://list@/highscores"},
            {"postgres://:s3cret@db/highscores", "postgres://@db/highscores"},
            {"sqlite:/var/lib/h.db", "sqlite:/var/lib/h.db"},
        };
        for (const auto &[address, shown] : rows)
            QCOMPARE(addressForLog(address), std::string(shown));
    }
};

QTEST_GUILESS_MAIN(TestRequestFields)
#include "test_request_fields.moc"
