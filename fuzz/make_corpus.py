#!/usr/bin/env python3
"""Writes the seed corpora fuzz/corpus/<target>/ from the documented examples of each
function, and the inputs of past findings (named finding-*). Run from anywhere; files are
named after their content, so running it again changes nothing."""
import hashlib
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
# The same values as kJulianSecs1980 and kQuadOffset in src/common/notation_constants.h,
# which they must match.
JUL_1980 = 211182292800.0
QUAD_OFFSET = 35066983500351730

TEXTS = {
    "core_time_str": [
        "2005.123:14:05:09.250", "1980.001:00:00:00.000", "1980", "1911.347:20:45:52.000",
        "2048.019:03:14:07.000", "1911.347:20:45:51.999", "2048.019:03:14:07.001", "2005.1",
        "2005.12", "2005.123:1", "2005.123:14:5", "2005.123:14:05", "2005.123 12:00:00",
        "2005.123\n", "2005.123:14:05:09.2501234", "", " 2005.123:14:05:09.250",
        "2005.366:00:00:00.000", "2004.366:00:00:00.000", "2005.123:24:00:00.000",
        "2005.123:23:59:60.000", "2005.123:23:59:60.001", "2005.123:14:60:00.000",
        "2005.+12:00:00:00.000", "2005.-12:00:00:00.000", "2005.1x3:00:00:00.000",
        "1911.35::00:00:00.000", "2005.123:14:05:06.e01", "2004.060", "2005.060",
        "2005.123:14:05:09,250", "1910.365:00:00:00.000", "2049.001:00:00:00.000",
        "2005.367:00:00:00.000", "2005.000:00:00:00.000", "2005.123:14:05:\t9.250",
        "2005.123:14:05:0x1.ep5",
    ],
    "calendar_compact": [
        "2024.075:12:30:45.499", "2024.075:12:30:45.500", "2023.365:23:59:59.500",
        "2024.365:23:59:59.500", "2024.366:23:59:59.600", "2023.366:08:00:00.000",
        "2024.075:12:30:60.000", "2024.075:24:00:00.000", "12345.075:12:30:45.000",
        "-024.075:12:30:45.000", "2024075123045", "2024075", "2024", "",
        "1002.070:00:00:02.070e2.0401", "9999.365:23:59:59.500 ",
    ],
    "calendar_dates": [
        "2024.060:12:00:00.000", "2023.060:12:00:00.000", "2024.001:00:00:00.000",
        "2023.366:00:00:00.000", "2024.000:00:00:00.000", "2024.-5", "12345.001", "19800101",
        "20240229", "20240230", "20481231", "19111213", "19111214", "20480119", "20480120",
        "20241300", "20240100", "2024", "", "-9990101",
    ],
    "stamps_tpipe": [
        "20081231235959", "19700101000000", "20081301000000", "20081231240000",
        "20081231235960", "20080100000000", "2008", "2008 1 2 3 4 5", "2008 1 2 34530",
        "2008XX31235959", "19691231235959", "21060207062815", "21060207062816", "",
        "00000101000000", "-9990101000000", "11990990999991",
        # repeated and skipped local times in Berlin and New York
        "20241027023000", "20240331023000", "20241103013000", "20240310023000",
    ],
    "stamps_bb": [
        "495c077f", "0x495c077f", "0X495C077F", "0", "7fffffff", "80000000", "ffffffff",
        "FfFfFfFf", "00000000ffffffff", " -1", "+10", "zz", "", "0x", "123456789",
    ],
    "stamps_seconds": [
        "1970.001:00:00:00.000", "2008.366:23:59:59.999", "2000.060:12:00:00.000",
        "2038.019:03:14:07.000", "1969.001:00:00:00.000", "1968.001:00:00:00.000",
        "2008.000:00:00:00.000", "2007.366:00:00:00.000", "2008.123", "1901.347:20:45:52.000",
        "9999.999:99:99:99.999", "-999.-99:-9:-9:-9", "", "0001:02:03:04.00", "1:02:03:04",
        "12:00:00:00", "-1:02:00:00", "1:02", "1:2:3:4", "0000000001:00:00:01",
        "99999999999:00:00:00", "12345678901234567890:", "no colon here",
    ],
    "vms_quad_text": [
        "2005.123:14:05:09.250", "2005.123", "2005.123:14", "2005.123:14:05", "2005.1", "2005",
        "2004.060", "2005.060", "2004.366", "2005.366", "2005.434", "2005.0", "x", "",
        "20050503140509", "20050000000000", "20051232000000", "04400481048048",
    ],
    "vms_text": [
        "10:20:30", "2:10:20:30", "1:2:3", "10:20:30.50", "00:00:60", "-1:00:00:00",
        "abc:01:02:03", ":01:02:03", "24855:00:00:00", "-24855:00:00:00", "10:20",
        "1 10:20:30", "24:00:00", "1:24:00:00", "1:2:3:4:5", "no colon", "",
        "99999999999:00:00:00", "2005.123:14:05:09.250", "1970.001:00:00:00",
        "2004.060:00:00:00", "2005.366:00:00:00", "2005.000:00:00:00", "2005.367:00:00:00",
        "2005.123:14:05", "2005.123 14:05:09", "14:05:09.5", "1969.365:23:59:59", "14:05:09",
    ],
}


def doubles_and_int(values):
    return [struct.pack("<di", d, i) for d, i in values]


BINARY = {
    "core_jul_2_str": doubles_and_int([
        (JUL_1980, 0), (211981889109.25, 799596309), (213329776447.0, 2147483647),
        (209034809152.0, -2147483648), (JUL_1980 + 0.0004, 1), (JUL_1980 + 0.0006, -1),
        (JUL_1980 + 0.9996, 86400), (JUL_1980 + 86399.9996, 0), (211813488000.0, 0),
        (2299159.5 * 86400.0, 0), (2299160.5 * 86400.0, 0), (1721423.5 * 86400.0, 0),
        (1721057.5 * 86400.0, 0), (1721057.5 * 86400.0 - 1.0, 0), (5373484.5 * 86400.0, 0),
        (5373484.5 * 86400.0 - 1.0, 0), (float("nan"), 0), (float("inf"), 0),
        (float("-inf"), 0), (1e300, 0), (-86400.0, 0),
    ]),
    # MJD or Julian seconds, then a year and a day (the day is also the weekday).
    "calendar_numbers": [struct.pack("<dii", d, y, n) for d, y, n in [
        (44239.0, 2024, 60), (60000.5, 2023, 60), (JUL_1980, 2024, 366), (JUL_1980, 2023, 366),
        (0.0, 2024, 0), (-1.0, 2024, -5), (1e300, -2147483648, -2147483648),
        (float("nan"), 2147483647, 2147483647), (53371.0, 1900, 2), (7.0e6, 2000, 7),
    ]],
    # time_t, then year, month and day of a FITS date and a flag for ZENU_FITS_NEW_DATE.
    "stamps_numbers": [struct.pack("<qiiiB", t, y, m, d, f) for t, y, m, d, f in [
        (1230767999, 2008, 12, 31, 0), (0, 5, 1, 2, 1), (-1, -2, 3, 4, 0), (253402300799, 12345, 1, 1, 0),
        (253402300800, -1, 7, 4, 1), (-30610224000, 1998, 7, 4, 0), (-62167219200, 2000, 1, 2, 1),
        (2**63 - 1, -2147483648, -2147483648, -2147483648, 0), (-2**63, 2147483647, 99, 99, 1),
    ]],
    "vms_quad_bytes": [struct.pack("<q", q) for q in [
        QUAD_OFFSET, QUAD_OFFSET - 1, QUAD_OFFSET + 10000000 - 1, QUAD_OFFSET - 10000000,
        QUAD_OFFSET - 10000001, 46218274590351730, 44533831500351730, 46084711500351730,
        0, -1, 2**63 - 1, -2**63,
    ]],
    "vms_tvec": [struct.pack("<7h", *v) for v in [
        (2000, 1, 1, 0, 0, 0, 0), (2000, 1, 1, 0, 0, 0, 77), (2005, 5, 3, 14, 5, 9, 0),
        (1970, 1, 1, 0, 0, 0, 0), (1969, 12, 31, 23, 59, 59, 0), (2008, 1, 15, 3, 4, 5, 0),
        (2008, 13, 1, 0, 0, 0, 0), (2008, 1, 0, 0, 0, -1, 0), (999, 1, 1, 0, 0, 0, 0),
        (10000, 1, 1, 0, 0, 0, 0), (-32768, -32768, -32768, -32768, -32768, -32768, 0),
        (32767, 32767, 32767, 32767, 32767, 32767, 32767),
    ]],
}


# The C++ interface: a byte naming the notation (its index in timepkg::all_notations), a
# byte choosing the zone and options, then the text.
API_NOTATIONS = [
    "timestring", "julian", "since1980", "unix", "mjd", "jd", "compact", "colon", "yyyymmdd",
    "slash", "weekday", "week", "localstring", "tpipe", "tvec", "fits", "localcompact", "db",
    "bb", "quad", "vms", "iso8601", "iso8601offset", "vmsdelta", "bbdelta", "localweekday",
    "localweek", "seconds",
]
API_TEXTS = {
    "timestring": ["2005.123:14:05:09.250", "2005.123", "2005.123:24:00:00", "2005.366",
                   "1911.347:20:45:52", "2048.019:03:14:07.001", "1582.288", "9999.365:23:59:59.999",
                   "2005.1x3", "2005.123:14:05:09.2"],
    "julian": ["211981889109.25", "-1.5", "1e5", "+.5", "99999999999999999999999"],
    "since1980": ["799596309.25", "-0.0006"],
    "unix": ["1115129109.25", "1.00000005", "-1.00000005", "999999999999"],
    "mjd": ["53493.58691262", "0", "-678941"],
    "jd": ["2453494.08691262", "0.5"],
    "compact": ["2005123140509", "2005366120000", "1582288000000"],
    "colon": ["2005:123:14:05:09", "2005:123:14:05.09"],
    "yyyymmdd": ["20050503", "20040229", "19000229", "19111214"],
    "slash": ["2005/05/03", "2005-05-03"],
    "weekday": ["Tuesday"],
    "localstring": ["2005.123:16:05:09.250", "2005.086:02:30:00", "2005.303:02:30:00"],
    "tpipe": ["20050503160509", "20050327023000", "20051030023000", "2008XX31235959",
              "20081301000000", "10000101000000"],
    "tvec": ["2005,5,3,16,5,9,0", " 2005, 5, 3, 16, 5, 9, 0", "2005,5,3,16,5,9,5"],
    "fits": ["2005-05-03", "03/05/05"],
    "localcompact": ["2005123160509"],
    "db": ["05/03/2005 16:05:09", "12/31/9999 23:59:59"],
    "bb": ["495c077f", "0x495c077f", "0X495C077F", "ffffffff", "0x495c077"],
    "quad": ["46218274592851730", "0", "-9223372036854775808", "9223372036854775807"],
    "vms": ["2005.123:16:05:09", "16:05:09", "24:00:00"],
    "iso8601": ["2005-05-03T14:05:09.250Z", "0000-01-01T00:00:00Z", "2005-05-03T14:05:09.1234567Z",
                "2005-05-03T14:05:09.12345678Z", "2005-05-03 16:05:09+02:00",
                "0000-01-01T00:30:00+01:00", "9999-12-31T23:30:00-01:00",
                "2005-05-03T14:05:09,25Z", "2005-05-03t14:05:09.25z", "2005-05-03T16:05+02",
                "2005-05-03T16:05:09.250+0200", "2005-05-03T14:05:09.123456789Z",
                "2005-12-31T23:59:59.99999995Z"],
    "iso8601offset": ["2005-05-03T16:05:09.25+02:00", "1874-12-07T19:33:28+00:53:28",
                      "0000-01-01T00:00:00+23:59"],
    "vmsdelta": ["1:02:03:04", "10:20:30", "-1:02:00:00", "2147483648:00:00:01", "1:02:03:04.00"],
    "bbdelta": ["1:02:03:04", "00000000001:00:00:00", "9999999999:23:59:59"],
    "localweekday": ["Monday"],
    "seconds": ["93784", "-79200", "-9223372036854775808", "9223372036854775808", "1.0"],
}
TEXTS["api_parse"] = [
    chr(API_NOTATIONS.index(name)) + chr(choice) + text
    for name, texts in API_TEXTS.items() for text in texts for choice in (0, 1, 2, 4, 9)
]


# timeconv's notations (src/tools/notations.cpp, in the order of its table): a byte for the
# notation A, one for B, one for the zone (UTC, Europe/Berlin, Australia/Lord_Howe,
# America/Sao_Paulo, Pacific/Kiritimati, America/St_Johns, right/UTC) plus 7 times --lenient
# plus 14 times "the rest is a value", then a text in A or 8 bytes of a value.
TOOL_NOTATIONS = [
    "timestring", "julian", "since1980", "unix", "mjd", "jd", "compact", "colon", "yyyymmdd",
    "slash", "weekday", "week", "localstring", "tpipe", "tvec", "fits", "localweekday",
    "localweek", "localcompact", "db", "bb", "quad", "vms", "iso8601", "iso8601offset",
    "vmsdelta", "bbdelta", "seconds",
]
TOOL_TEXTS = dict(API_TEXTS)
TOOL_TEXTS.update({
    "timestring": API_TEXTS["timestring"] + ["2005.366:24:59:60", "2016.366:23:59:60.500"],
    "localstring": API_TEXTS["localstring"] + ["2005.086:02:29:60", "1972.182:23:59:60.250"],
    "tpipe": API_TEXTS["tpipe"] + ["19720630235960", "20181104000000"],
    "fits": ["2005-05-03", "2018-11-04", "2012-11-04"],
    "localcompact": ["2005123160509", "1972182235960"],
    "db": ["05/03/2005 16:05:09", "06/30/1972 23:59:60"],
    "vmsdelta": API_TEXTS["vmsdelta"] + ["-0:02:00:00", "-106751991167300:00:00:00"],
    "seconds": API_TEXTS["seconds"] + ["-9223372036854775807"],
})
TOOL_ZONES = 7
TOOL_VALUES = [
    -2**63, -2**63 + 79, -2**63 + 5808, 2**63 - 1 - QUAD_OFFSET, 0, -1,
    -621672192000000000, 2534023007995000000, 2534023007999995000, 11044967999995000,
    787968000000000, 787968010000000, 1115129109250000,
]
TEXTS["tool_notations"] = []
for a, name in enumerate(TOOL_NOTATIONS):
    texts = TOOL_TEXTS.get(name, ["x"])
    for b in range(len(TOOL_NOTATIONS)):
        zone = (a + b) % TOOL_ZONES
        lenient = (a + b) % 2
        TEXTS["tool_notations"].append(
            chr(a) + chr(b) + chr(zone + TOOL_ZONES * lenient) + texts[b % len(texts)])
BINARY["tool_notations"] = [
    bytes([a, a, zone + TOOL_ZONES * 2]) + struct.pack("<q", value)
    for a in range(len(TOOL_NOTATIONS)) for zone in (0, 1, 6) for value in TOOL_VALUES
]


def tzif_block(version, transitions, types, names, leaps=(), indicators=0, time_format=">q"):
    """One TZif header and its data block: transitions as (time, type index), types as
    (UT offset, DST flag, abbreviation index), leaps as (time, correction)."""
    size = struct.calcsize(time_format)
    out = b"TZif" + version + bytes(15)
    out += struct.pack(">6I", indicators, indicators, len(leaps), len(transitions), len(types),
                       len(names))
    out += b"".join(struct.pack(time_format, t) for t, _ in transitions)
    out += bytes(index for _, index in transitions)
    out += b"".join(struct.pack(">iBB", offset, dst, index) for offset, dst, index in types)
    out += names
    out += b"".join(struct.pack(time_format + "i", t, c) for t, c in leaps)
    return out + bytes(2 * indicators)


def tzif(transitions, types, names, footer, leaps=(), version=b"2", indicators=0):
    """A version 2+ zone file: the 32-bit block (times that fit) and the 64-bit one."""
    short = [(t, i) for t, i in transitions if -2**31 <= t < 2**31]
    short_leaps = [(t, c) for t, c in leaps if -2**31 <= t < 2**31]
    return (tzif_block(version, short, types, names, short_leaps, indicators, ">i") +
            tzif_block(version, transitions, types, names, leaps, indicators) + footer)


# Central European time with its summers of 2000 to 2037, as a zone file would hold them.
EUROPE = []
for year in range(2000, 2038):
    march = 86400 * (sum(366 if y % 4 == 0 else 365 for y in range(1970, year)) + 31 + 28 +
                     (1 if year % 4 == 0 else 0) + 24)
    EUROPE += [(march + 3600, 1), (march + 3600 + 214 * 86400, 0)]
SUMMER = [(1275350400, 1), (1283299200, 0)]
ONE_TWO = [(3600, 0, 0), (7200, 1, 4)]
ZONE_FILES = [
    tzif_block(b"\0", SUMMER, ONE_TWO, b"ONE\0TWO\0", (), 0, ">i"),
    tzif([], [(0, 0, 0)], b"UTC\0", b"\nUTC0\n"),
    tzif(SUMMER, ONE_TWO, b"ONE\0TWO\0", b"\nONE-1TWO,M3.5.0,M10.5.0/3\n"),
    tzif(EUROPE, [(3600, 0, 0), (7200, 1, 4)], b"CET\0CEST\0", b"\nCET-1CEST,M3.5.0,M10.5.0/3\n"),
    tzif(SUMMER, ONE_TWO, b"ONE\0TWO\0", b"\n\n", [(1230768023, 24), (1483228826, 27)]),
    tzif(SUMMER, [(7200, 1, 0), (3600, 0, 4)], b"TWO\0ONE\0", b"\n<+01>-1\n", (), b"4", 2),
    tzif([(-2**40, 1), (2**40, 0)], [(-89999, 0, 0), (93599, 1, 4)], b"AAA\0BBB\0", b"\nAAA24\n"),
    tzif(SUMMER, ONE_TWO, b"ONE\0TWO\0", b"\n"),
    tzif(SUMMER, ONE_TWO, b"ONE\0TWO", b"\n\n"),
]
RULES = [
    "JST-9", "<-0330>3:30", "ABC+25:70:70", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
    "AEST-10AEDT,M10.1.0,M4.1.0/3", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
    "ABC5DEF,J60/1:30,J300/3", "ABC5DEF,0/0,365/25", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
    "<-02>2<-01>,M1.1.0/-167,M12.5.6/167", "IST-1GMT0,M10.5.0,M3.5.0/1", "EST5EDT,M3.2.0",
    "EST5,M3.2.0,M11.1.0", "Nowhere", "ab", "EST+", "CET-1CEST", "EST5EDT,M13.1.0,M11.1.0",
    "", ":", ":UTC", "UTC0",
]


def write(target, content):
    directory = os.path.join(HERE, "corpus", target)
    os.makedirs(directory, exist_ok=True)
    name = hashlib.sha1(content).hexdigest()
    with open(os.path.join(directory, name), "wb") as f:
        f.write(content)


# The fast-path target reads its input both as a time string and as a double.
TEXTS["core_fastpath"] = TEXTS["core_time_str"]
BINARY["core_fastpath"] = BINARY["core_jul_2_str"]

# The zone target: an even first byte and a zone file, or an odd one and a TZ text.
for blob in ZONE_FILES:
    write("zone_glibc", b"\0" + blob)
for rule in RULES:
    write("zone_glibc", b"\1" + rule.encode("latin-1"))

for target, texts in TEXTS.items():
    for text in texts:
        write(target, text.encode("latin-1"))
for target, blobs in BINARY.items():
    for blob in blobs:
        write(target, blob)
