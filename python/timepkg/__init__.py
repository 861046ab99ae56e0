"""timepkg for Python: the pipeline's time notations over numpy, pandas and Dask.

Every value is read and written by the C++ library (libtimepkg.so, timepkg.hpp), in loops
over the arrays' own buffers that release the GIL and use several threads for large
inputs. Notation names are timeconv's: ``notations()`` lists them.

    >>> import timepkg
    >>> timepkg.convert("2005.123:14:05:09.250", "timestring", "unix")
    1115129109.25

Containers are kept: a scalar gives a scalar, a list a list, a numpy array a numpy array
(texts as ``str`` arrays), a pandas Series a Series with the same index and name, an Index
an Index. Values are ``str`` for text notations, float64 for Julian, Unix and 1980 seconds,
MJD and JD, int64 for quadwords and the seconds of a duration, ``datetime64`` for instants.

Missing inputs (None, NaN, NaT, pandas' NA) give missing outputs. A value that cannot be
converted raises ValueError ``position N: <reason>: '<text>'`` (the first such value; N
counts from 0 in the order of the values, whatever a Series' index), or,
with ``errors="coerce"``, gives the missing value of the output: NaN for float64, NaT for
datetime64, None in lists and Series of text, an empty text in ``str`` arrays, and for
int64 None in lists, pandas' NA in Series (whose int64 values have pandas' nullable dtype
Int64, missing or not) and ``MISSING_INT`` (-2**63, no quadword's value) in numpy arrays.
"""

from __future__ import annotations

import datetime as _datetime
import functools
import os
from typing import Any, List, NamedTuple, Optional, Union

import numpy as np

from . import _core
from ._core import Zone

__version__: str = _core.__version__
MISSING_INT: int = _core.MISSING_INT

__all__ = ["MISSING_INT", "Notation", "Zone", "convert", "format", "notations", "parse"]

ZoneLike = Union[str, Zone, _datetime.tzinfo, None]


class Notation(NamedTuple):
    """A notation of the library, as notations() lists it."""

    name: str  #: the name convert(), parse() and format() take ("tpipe", "iso8601", ...)
    zone: str  #: "utc", "local" (read and written in a zone given) or "none"
    readable: bool  #: an instant is read from it (False for weekdays, weeks, durations)
    duration: bool  #: True for "vmsdelta", "bbdelta" and "seconds"
    values: str  #: the Python values: "text", "float64" or "int64"


_NOTATIONS = {row[0]: Notation(*row) for row in _core.notations()}


def notations() -> List[Notation]:
    """Every notation of the library, in its order, with its kinds."""
    return list(_NOTATIONS.values())


try:  # pandas' own missing values, which object arrays and lists may hold
    import pandas as _pandas
except ImportError:  # pragma: no cover - pandas is optional
    _pandas = None
else:
    _core.set_missing_values([_pandas.NaT, _pandas.NA])


@functools.lru_cache(maxsize=64)
def _named_zone(name: str) -> Zone:
    return Zone(name)


def _zone_of(zone: Any, keyword: str) -> Optional[Zone]:
    """A Zone of what a zone= argument may be: a name, a Zone, a zoneinfo.ZoneInfo (by its
    key), a pytz zone (by its name) or UTC."""
    if zone is None or isinstance(zone, Zone):
        return zone
    if isinstance(zone, str):
        return _named_zone(zone)
    for attribute in ("key", "zone"):  # zoneinfo.ZoneInfo, pytz
        name = getattr(zone, attribute, None)
        if isinstance(name, str):
            return _named_zone(name)
    if zone is _datetime.timezone.utc:
        return Zone.utc()
    raise ValueError(f"{keyword}={zone!r}: not a zone name, a timepkg.Zone or a "
                     "zoneinfo.ZoneInfo with a key")


def _notation(name: Any, keyword: str) -> Notation:
    if isinstance(name, Notation):
        name = name.name
    found = _NOTATIONS.get(name) if isinstance(name, str) else None
    if found is None:
        raise ValueError(f"{keyword}={name!r}: not a notation (one of "
                         f"{', '.join(_NOTATIONS)})")
    return found


def _side_zone(notation: Notation, zone: Any, keyword: str) -> Optional[Zone]:
    """The zone of one side of a conversion; a local notation must have one."""
    if notation.zone != "local":
        return None
    resolved = _zone_of(zone, keyword)
    if resolved is None:
        alternatives = "zone=" if keyword == "zone" else f"zone= or {keyword}="
        raise ValueError(f"notation '{notation.name}' is local time: give its zone with "
                         f"{alternatives} (a name such as 'Europe/Berlin', or 'UTC')")
    return resolved


def _threads(threads: Optional[int]) -> int:
    if threads is None:
        try:
            return len(os.sched_getaffinity(0))
        except AttributeError:  # pragma: no cover - not on Linux
            return os.cpu_count() or 1
    if isinstance(threads, bool) or not isinstance(threads, int) or threads < 1:
        raise ValueError(f"threads={threads!r}: None (every core) or a count of at least 1")
    return threads


def _coerce(errors: str) -> bool:
    if errors not in ("raise", "coerce"):
        raise ValueError(f"errors={errors!r}: 'raise' or 'coerce'")
    return errors == "coerce"


def _is_series(values: Any) -> bool:
    return _pandas is not None and isinstance(values, _pandas.Series)


def _is_index(values: Any) -> bool:
    return _pandas is not None and isinstance(values, _pandas.Index)


def _array_input(values: np.ndarray) -> Any:
    """An array the loops read (S, U, int64, float64), or a list of its objects."""
    if values.ndim != 1:
        raise ValueError(f"values: a one-dimensional array, not {values.ndim} dimensions")
    kind = values.dtype.kind
    if kind in "SU":
        return np.ascontiguousarray(values)
    if kind == "f":
        return np.ascontiguousarray(values, dtype=np.float64)
    if kind == "i" or (kind == "u" and (values.size == 0
                                        or values.max() <= np.iinfo(np.int64).max)):
        return np.ascontiguousarray(values, dtype=np.int64)
    if kind in "uO":
        return values.tolist()
    if kind == "M":
        raise TypeError("values: datetime64 values are instants: timepkg.format() writes them")
    raise TypeError(f"values: an array of texts or numbers, not {values.dtype}")


class _Call:
    """One call of the loops: its notations, zones and options."""

    def __init__(self, from_: Optional[Notation], to: Optional[Notation], from_zone: Any,
                 to_zone: Any, repeated: str, skipped: str, carries: bool, legacy_span: bool,
                 errors: str, threads: Optional[int], unit: str = "ns") -> None:
        self.from_ = from_
        self.to = to
        self.from_zone = from_zone
        self.to_zone = to_zone
        self.options = dict(repeated=repeated, skipped=skipped, carries=bool(carries),
                            legacy_span=bool(legacy_span), coerce=_coerce(errors),
                            threads=_threads(threads), unit=unit)

    @property
    def values(self) -> str:
        return "datetime64" if self.to is None else self.to.values

    def run(self, values: Any, as_list: bool, from_unit: str = "", objects: bool = False) -> Any:
        return _core.convert(values, None if self.from_ is None else self.from_.name,
                             None if self.to is None else self.to.name, self.from_zone,
                             self.to_zone, as_list=as_list, from_unit=from_unit,
                             objects=objects, **self.options)

    @staticmethod
    def ints_as_list(out: List[int]) -> List[Optional[int]]:
        return [None if v == MISSING_INT else v for v in out]

    def in_container(self, values: Any) -> Any:
        """Converts texts or numbers in any container, the container kept."""
        if _is_series(values) or _is_index(values):
            out = self.in_pandas(values, values.to_numpy())
        elif isinstance(values, np.ndarray):
            out = self.run(_array_input(values), as_list=False)
        elif isinstance(values, (list, tuple)):
            out = self.run(values if isinstance(values, list) else list(values),
                           as_list=self.values != "datetime64")
            if self.values == "int64":
                out = self.ints_as_list(out)
        else:
            out = self.run([values], as_list=self.values != "datetime64")
            if self.values == "int64":
                out = self.ints_as_list(out)
            return self.as_instants(out)[0]
        return self.as_instants(out)

    def as_instants(self, out: Any) -> Any:
        if self.values == "datetime64" and isinstance(out, np.ndarray):
            return out.view(f"M8[{self.options['unit']}]")
        return out

    def in_pandas(self, container: Any, values: np.ndarray, from_unit: str = "") -> Any:
        """The output for a pandas Series or Index, with its index and name."""
        if values.dtype.kind != "M":
            values = _array_input(values)
        text = self.values == "text"
        out = self.run(values, as_list=text, from_unit=from_unit, objects=True)
        if self.values == "int64":
            out = _pandas.arrays.IntegerArray(out, out == MISSING_INT)
        out = self.as_instants(out)
        if isinstance(container, _pandas.Series):
            return _pandas.Series(out, index=container.index, name=container.name)
        return _pandas.Index(out, name=container.name)


def convert(values: Any, from_: str, to: str, *, zone: ZoneLike = None,
            from_zone: ZoneLike = None, to_zone: ZoneLike = None, repeated: str = "earliest",
            skipped: str = "reject", carries: bool = False, legacy_span: bool = False,
            errors: str = "raise", threads: Optional[int] = None) -> Any:
    """Converts values from one notation to another.

    values: a str, bytes, int or float; a list or tuple of them; a numpy array of S, U,
      object, integers or floats; a pandas Series or Index. Numbers are read as their
      decimal text (floats as their shortest one), so any notation takes them.
    from_, to: notation names (notations()). Instants convert to instants, durations
      ("vmsdelta", "bbdelta", "seconds") to durations.
    zone: the zone of the local notations on both sides; from_zone and to_zone, of one
      side. A name ("Europe/Berlin", "right/UTC", a POSIX rule), a Zone or a
      zoneinfo.ZoneInfo. A local notation without a zone raises ValueError.
    repeated: what a local time that a change of offset repeats reads as: "earliest",
      "latest" or "reject". skipped: one that a change skips: "reject", "offset_before"
      (read with the offset before the change) or "offset_after".
    carries, legacy_span: time strings read as the legacy reader reads them (hour 24,
      second 60 and day 366 carry) and only within its span.
    errors: "raise" (ValueError for the first value that cannot be converted) or "coerce"
      (its missing value, see the package's help).
    threads: threads for large inputs (None: every core; 1: this thread only); the result
      does not depend on it.
    """
    source = _notation(from_, "from_")
    target = _notation(to, "to")
    if not source.readable and not source.duration:
        raise ValueError(f"from_='{source.name}': the notation is written only")
    if source.duration != target.duration:
        kinds = {True: "a duration", False: "an instant"}
        raise ValueError(f"from_='{source.name}' is {kinds[source.duration]}, "
                         f"to='{target.name}' {kinds[target.duration]}")
    call = _Call(source, target, _side_zone(source, from_zone or zone, "from_zone"),
                 _side_zone(target, to_zone or zone, "to_zone"), repeated, skipped, carries,
                 legacy_span, errors, threads)
    return call.in_container(values)


def parse(values: Any, notation: str, *, zone: ZoneLike = None, unit: str = "ns",
          repeated: str = "earliest", skipped: str = "reject", carries: bool = False,
          legacy_span: bool = False, errors: str = "raise", threads: Optional[int] = None) -> Any:
    """Reads values in a notation as instants: numpy datetime64[unit] (UTC).

    A scalar gives a numpy.datetime64, a list or array a datetime64 array, a Series a
    Series (index and name kept), an Index a DatetimeIndex. unit: "ns" (the default, within
    1677-2262), "us", "ms", "s", "m", "h", "D" or "W"; an instant is cut to its unit (the
    100 ns ticks of the library in "ns"). The other arguments are convert()'s.
    """
    source = _notation(notation, "notation")
    if not source.readable or source.duration:
        raise ValueError(f"notation='{source.name}': not a notation of instants that can be read")
    call = _Call(source, None, _side_zone(source, zone, "zone"), None, repeated, skipped,
                 carries, legacy_span, errors, threads, unit)
    return call.in_container(values)


def _tz_name(tz: Any) -> Optional[Zone]:
    """The zone of zone-aware instants, where it has a name."""
    try:
        return _zone_of(tz, "zone")
    except ValueError:
        return None


def _instants(values: Any) -> "tuple[np.ndarray, Optional[Zone]]":
    """datetime64 values of a unit the loops take, and the zone they carry (if any)."""
    if isinstance(values, np.ndarray):
        if values.dtype.kind != "M":
            raise TypeError(f"instants: datetime64 values, not {values.dtype}")
        unit, count = np.datetime_data(values.dtype)
        if count != 1 or unit in ("Y", "M"):
            values = values.astype("M8[D]" if unit in ("Y", "M") else f"M8[{unit}]")
        elif unit not in ("W", "D", "h", "m", "s", "ms", "us", "ns"):
            values = values.astype("M8[ns]")
        return np.ascontiguousarray(values), None
    if isinstance(values, np.datetime64):
        return _instants(np.array([values]))
    if hasattr(values, "to_datetime64"):  # pandas.Timestamp (its value is UTC)
        return np.array([values.to_datetime64()]), _tz_name(values.tzinfo)
    if isinstance(values, _datetime.datetime):
        zone = _tz_name(values.tzinfo)
        if values.tzinfo is not None:
            values = values.astimezone(_datetime.timezone.utc).replace(tzinfo=None)
        return np.array([np.datetime64(values, "us")]), zone
    if isinstance(values, (list, tuple)):
        zones = set()
        converted = []
        for v in values:
            if v is None:
                converted.append(np.datetime64("NaT", "ns"))
                continue
            one, zone = _instants(v)
            zones.add(zone)
            converted.append(one[0])
        zone = zones.pop() if len(zones) == 1 else None
        return (np.array(converted) if converted else np.array([], dtype="M8[ns]")), zone
    raise TypeError("instants: datetime64 values, datetimes or pandas instants, "
                    f"not {type(values)}")


def format(instants: Any, notation: str, *, zone: ZoneLike = None, errors: str = "raise",
           threads: Optional[int] = None) -> Any:  # noqa: A001 - the package's verb
    """Writes instants in a notation.

    instants: numpy datetime64 of any unit (scalar or array), a pandas DatetimeIndex or a
      Series of datetime64 (naive ones are UTC; zone-aware ones are the instants they
      name), datetime.datetime objects (naive = UTC), or a list of these. NaT gives the
      missing value.
    zone: the zone of a local notation; zone-aware pandas instants and datetimes give their
      own zone where none is given. The container is kept as in convert().
    """
    target = _notation(notation, "notation")
    if target.duration:
        raise ValueError(f"notation='{target.name}': a duration, not a notation of instants")
    if _is_series(instants) or _is_index(instants):
        index = _pandas.DatetimeIndex(instants)
        own = _tz_name(index.tz)
        call = _Call(None, target, None, _side_zone(target, zone or own, "zone"), "earliest",
                     "reject", False, False, errors, threads)
        return call.in_pandas(instants, index.asi8.view("M8[ns]"), from_unit="ns")
    scalar = not isinstance(instants, (np.ndarray, list, tuple))
    values, own = _instants(instants)
    call = _Call(None, target, None, _side_zone(target, zone or own, "zone"), "earliest",
                 "reject", False, False, errors, threads)
    unit = np.datetime_data(values.dtype)[0]
    as_list = not isinstance(instants, np.ndarray)
    out = call.run(values.view(np.int64), as_list=as_list, from_unit=unit)
    if target.values == "int64" and as_list:
        out = call.ints_as_list(out)
    return out[0] if scalar else out
