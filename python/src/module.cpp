// timepkg._core: the notations, zones and conversion loops of the Python package on
// timepkg.hpp. The Python layer (timepkg/__init__.py) sorts out containers and arguments;
// this takes a numpy array or a list and gives a numpy array or a list.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "timepkg.hpp"

namespace py = pybind11;
using timepkg_python::Item;
using timepkg_python::Output;
using timepkg_python::Plan;
using timepkg_python::Source;

namespace {

// Objects that stand for a missing value besides None and NaN (pandas' NaT and NA),
// registered by the Python layer.
std::vector<PyObject*> g_missing_values;

timepkg::notation notation_of(const std::string& name) {
  const auto n = timepkg::notation_named(name);
  if (!n) throw py::value_error("'" + name + "': " + std::string(n.error().message()));
  return *n;
}

const char* zone_use_name(timepkg::zone_use use) {
  switch (use) {
    case timepkg::zone_use::none:
      return "none";
    case timepkg::zone_use::utc:
      return "utc";
    case timepkg::zone_use::local:
      return "local";
  }
  return "none";
}

// What a notation's values are in Python: numbers (float64), int64 counts, or text.
Output output_of(timepkg::notation n) {
  switch (n) {
    case timepkg::notation::julian_seconds:
    case timepkg::notation::seconds_since_1980:
    case timepkg::notation::unix_seconds:
    case timepkg::notation::mjd:
    case timepkg::notation::julian_date:
      return Output::float64;
    case timepkg::notation::quadword:
    case timepkg::notation::seconds:
      return Output::int64;
    default:
      return Output::text;
  }
}

const char* output_name(Output output) {
  switch (output) {
    case Output::float64:
      return "float64";
    case Output::int64:
      return "int64";
    case Output::datetime64:
      return "datetime64";
    case Output::text:
      break;
  }
  return "text";
}

py::list notations() {
  py::list out;
  for (const timepkg::notation n : timepkg::all_notations) {
    out.append(py::make_tuple(std::string(timepkg::notation_name(n)),
                              zone_use_name(timepkg::zone_of(n)), timepkg::is_readable(n),
                              timepkg::is_duration(n), output_name(output_of(n))));
  }
  return out;
}

timepkg::zone named_zone(const std::string& name) {
  const auto z = timepkg::zone::named(name);
  if (!z) throw py::value_error("'" + name + "': " + std::string(z.error().message()));
  return *z;
}

// Ticks per datetime64 unit, or (negative) units per tick.
std::int64_t unit_ticks(const std::string& unit) {
  static const std::pair<const char*, std::int64_t> units[] = {
      {"W", 7 * 864000000000}, {"D", 864000000000}, {"h", 36000000000}, {"m", 600000000},
      {"s", 10000000},         {"ms", 10000},       {"us", 10},         {"ns", -100},
  };
  for (const auto& [name, ticks] : units) {
    if (unit == name) return ticks;
  }
  throw py::value_error("unit '" + unit + "': not one of W, D, h, m, s, ms, us, ns");
}

timepkg::repeated_time repeated_of(const std::string& s) {
  if (s == "earliest") return timepkg::repeated_time::earliest;
  if (s == "latest") return timepkg::repeated_time::latest;
  if (s == "reject") return timepkg::repeated_time::reject;
  throw py::value_error("repeated='" + s + "': not 'earliest', 'latest' or 'reject'");
}

timepkg::skipped_time skipped_of(const std::string& s) {
  if (s == "reject") return timepkg::skipped_time::reject;
  if (s == "offset_before") return timepkg::skipped_time::offset_before;
  if (s == "offset_after") return timepkg::skipped_time::offset_after;
  throw py::value_error("skipped='" + s + "': not 'reject', 'offset_before' or 'offset_after'");
}

// The input text of a message: control characters escaped, cut after 60 characters.
std::string shown(const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  std::size_t count = 0;
  for (const char c : text) {
    if (++count > 60) {
      out += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\' || c == '\'') {
      out += '\\';
      if (c == '\\' || c == '\'') {
        out += c;
      } else {
        out += 'x';
        out += hex[byte >> 4];
        out += hex[byte & 0xf];
      }
    } else {
      out += c;
    }
  }
  return out;
}

Item text_item(const char* utf8, Py_ssize_t size) {
  Item item;
  item.kind = Item::Kind::text;
  item.text = {utf8, static_cast<std::size_t>(size)};
  return item;
}

// One value of a list. `keep` holds any object made here whose bytes the item points into.
Item item_of(PyObject* o, py::list& keep) {
  Item item;
  Py_ssize_t size = 0;
  if (PyUnicode_Check(o)) {
    const char* utf8 = PyUnicode_AsUTF8AndSize(o, &size);
    if (utf8) return text_item(utf8, size);
    PyErr_Clear();  // a lone surrogate: no text of any notation
    item.kind = Item::Kind::bad_type;
    return item;
  }
  if (PyBytes_Check(o)) {
    char* bytes = nullptr;
    PyBytes_AsStringAndSize(o, &bytes, &size);
    return text_item(bytes, size);
  }
  if (o == Py_None ||
      std::find(g_missing_values.begin(), g_missing_values.end(), o) != g_missing_values.end()) {
    return item;  // missing
  }
  item.kind = Item::Kind::bad_type;
  if (PyBool_Check(o)) return item;  // an int to Python, but no notation's value
  if (PyFloat_Check(o)) {
    item.kind = Item::Kind::real;
    item.real = PyFloat_AS_DOUBLE(o);
    return item;
  }
  if (PyIndex_Check(o)) {
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(o));
    int overflow = 0;
    const long long value = index ? PyLong_AsLongLongAndOverflow(index.ptr(), &overflow) : -1;
    if (value == -1 && PyErr_Occurred()) {
      PyErr_Clear();
      return item;
    }
    if (overflow) {
      // Beyond int64: its decimal text, which the reader refuses with its reason.
      py::str text(index);
      keep.append(text);
      const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
      return text_item(utf8, size);
    }
    item.kind = Item::Kind::integer;
    item.integer = value;
    return item;
  }
  if (PyObject_HasAttrString(o, "__float__")) {  // numpy's float32 and other floats
    const double value = PyFloat_AsDouble(o);
    if (value == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      return item;
    }
    item.kind = Item::Kind::real;
    item.real = value;
  }
  return item;
}

// The items of a list, read while the GIL is held.
timepkg_python::Buffer<Item> items_of(const py::list& values, py::list& keep) {
  const std::size_t n = values.size();
  timepkg_python::Buffer<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    items[i] = item_of(PyList_GET_ITEM(values.ptr(), static_cast<Py_ssize_t>(i)), keep);
  }
  return items;
}

// Sets slots [begin, end) of a new list or object array to the texts as str (None for
// missing ones).
void fill_texts(PyObject** slots, const timepkg_python::Texts& texts, std::size_t begin,
                std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    PyObject* s = nullptr;
    if (texts.length(i) == timepkg_python::Texts::kMissing) {
      s = Py_None;
      Py_INCREF(s);
    } else {
      // The library writes ASCII only: the str is its bytes.
      s = PyUnicode_New(texts.length(i), 127);
      if (!s) throw py::error_already_set();
      std::memcpy(PyUnicode_1BYTE_DATA(s), texts.slot(i), texts.length(i));
    }
    Py_XDECREF(slots[i]);
    slots[i] = s;
  }
}

// A new one-dimensional array of `n` values whose memory is in huge pages where the kernel
// gives them (a capsule frees it with the array): its first writes then take a page fault
// per 2 MiB, not per 4 KiB, which is most of the cost of writing a large U array.
py::array array_in_huge_pages(const py::dtype& dtype, std::size_t n) {
  const auto itemsize = static_cast<std::size_t>(dtype.itemsize());
  void* data = timepkg_python::allocate_huge(std::max<std::size_t>(1, n * itemsize));
  py::capsule owner;
  try {
    owner = py::capsule(data, [](void* p) { timepkg_python::release_huge(p); });
  } catch (...) {
    timepkg_python::release_huge(data);
    throw;
  }
  return py::array(dtype, std::vector<py::ssize_t>{static_cast<py::ssize_t>(n)}, data, owner);
}

// Converts `values` (a list, or a C-contiguous numpy array of S, U, int64, float64, or of
// datetime64 as int64 in `from_unit`) from notation `from` (None: the values are
// datetime64) to notation `to` (None: datetime64 in `unit`, as int64). Texts come back as
// a list when `as_list` (an object array with `objects` too), else as a U array; numbers
// as a float64 or int64 array (a list when `as_list`).
py::object convert(const py::object& values, const py::object& from, const py::object& to,
                   const py::object& from_zone, const py::object& to_zone,
                   const std::string& repeated, const std::string& skipped, bool carries,
                   bool legacy_span, bool coerce, unsigned threads, const std::string& from_unit,
                   const std::string& unit, bool as_list, bool objects) {
  Plan plan;
  plan.from_instants = from.is_none();
  if (!plan.from_instants) plan.from = notation_of(from.cast<std::string>());
  if (!from_zone.is_none()) plan.from_zone = from_zone.cast<timepkg::zone>();
  plan.options.repeated = repeated_of(repeated);
  plan.options.skipped = skipped_of(skipped);
  plan.options.carries = carries;
  plan.options.legacy_span = legacy_span;
  plan.to_instants = to.is_none();
  if (plan.to_instants) {
    plan.output = Output::datetime64;
    plan.unit_ticks = unit_ticks(unit);
  } else {
    plan.to = notation_of(to.cast<std::string>());
    plan.output = output_of(plan.to);
  }
  if (!to_zone.is_none()) plan.to_zone = to_zone.cast<timepkg::zone>();
  plan.coerce = coerce;

  Source source;
  py::list keep;
  timepkg_python::Buffer<Item> items(0);
  py::array array;
  if (py::isinstance<py::list>(values)) {
    keep = py::list(values);  // a copy: the objects stay while the GIL is released
    source.size = keep.size();
    items = items_of(keep, keep);
    source.kind = Source::Kind::items;
    source.items = items.data();
  } else {
    array = py::reinterpret_borrow<py::array>(values);
    if (!(array.flags() & py::array::c_style) || array.ndim() != 1) {
      throw py::value_error("values: a one-dimensional C-contiguous array is needed");
    }
    source.data = array.data();
    source.size = static_cast<std::size_t>(array.size());
    const char kind = array.dtype().kind();
    const auto itemsize = static_cast<std::size_t>(array.itemsize());
    if (plan.from_instants) {
      source.kind = Source::Kind::datetime64;
      source.unit_ticks = unit_ticks(from_unit);
    } else if (kind == 'S') {
      source.kind = Source::Kind::bytes;
      source.width = itemsize;
    } else if (kind == 'U') {
      source.kind = Source::Kind::ucs4;
      source.width = itemsize / 4;
    } else if (kind == 'i' && itemsize == 8) {
      source.kind = Source::Kind::int64;
    } else if (kind == 'f' && itemsize == 8) {
      source.kind = Source::Kind::float64;
    } else {
      throw py::value_error("values: an array of S, U, int64 or float64 is needed");
    }
  }
  const std::size_t n = source.size;

  std::unique_ptr<timepkg_python::Texts> texts;
  py::array numbers;
  timepkg_python::Sink sink;
  if (plan.output == Output::text) {
    texts = std::make_unique<timepkg_python::Texts>(n);
    sink.texts = texts.get();
  } else {
    numbers = array_in_huge_pages(
        plan.output == Output::float64 ? py::dtype("float64") : py::dtype("int64"), n);
    sink.numbers = numbers.mutable_data();
  }
  timepkg_python::Failure failure;
  py::object strs;
  PyObject** slots = nullptr;
  const bool str_objects = plan.output == Output::text && as_list;
  if (str_objects) {
    if (objects) {
      py::array array_of_objects(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(n)});
      slots = static_cast<PyObject**>(array_of_objects.mutable_data());
      strs = std::move(array_of_objects);
    } else {
      py::list list(n);
      slots = PySequence_Fast_ITEMS(list.ptr());
      strs = std::move(list);
    }
  }
  if (str_objects && threads > 1) {
    // The str objects made block by block, in this thread (they need the GIL), while the
    // workers convert the blocks behind.
    timepkg_python::Stream stream(plan, source, sink, threads);
    for (std::size_t begin = 0, end = 0;;) {
      bool more = false;
      {
        py::gil_scoped_release unlocked;
        more = stream.next(begin, end);
      }
      if (!more) break;
      fill_texts(slots, *texts, begin, end);
    }
    failure = stream.failure();
  } else {
    py::gil_scoped_release unlocked;
    failure = timepkg_python::convert(plan, source, sink, threads);
  }
  if (failure.failed()) {
    throw py::value_error("position " + std::to_string(failure.position) + ": " +
                          failure.reason + ": '" +
                          shown(timepkg_python::text_of(source, failure.position)) + "'");
  }
  if (plan.output != Output::text) return as_list ? py::object(numbers.attr("tolist")()) : numbers;
  if (str_objects) {
    if (threads <= 1) fill_texts(slots, *texts, 0, n);
    return strs;
  }
  const std::size_t width = std::max<std::size_t>(1, timepkg_python::widest(*texts, n));
  py::array out = array_in_huge_pages(py::dtype("U" + std::to_string(width)), n);
  auto* chars = static_cast<char32_t*>(out.mutable_data());
  {
    py::gil_scoped_release unlocked;
    timepkg_python::widen(*texts, n, chars, width, threads);
  }
  return std::move(out);
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The conversion loops of timepkg on the C++ library (timepkg.hpp).";
  m.attr("__version__") = TIMEPKG_VERSION;
  m.attr("MISSING_INT") = timepkg_python::kMissingInt;

  py::class_<timepkg::zone>(m, "Zone", R"(A time zone of the library.

Zone(name) reads a zone by name: a zone file under /usr/share/zoneinfo (or $TZDIR) such as
"Europe/Berlin" or "right/UTC", an absolute path to one, or a POSIX TZ rule such as
"CET-1CEST,M3.5.0,M10.5.0/3". A name that is not a zone raises ValueError with the reason.
Zones are immutable and may be used by any thread.)")
      .def(py::init(&named_zone), py::arg("name"))
      .def_static("utc", &timepkg::zone::utc, "The UTC zone.")
      .def_static("current", &timepkg::zone::current,
                  "The zone that TZ names now, as glibc reads it (unset: /etc/localtime).")
      .def_property_readonly(
          "name", [](const timepkg::zone& z) { return std::string(z.name()); },
          "The name the zone was read by ('UTC' for Zone.utc(), the TZ text for current()).")
      .def("__eq__", [](const timepkg::zone& a, const timepkg::zone& b) { return a == b; })
      .def("__hash__",
           [](const timepkg::zone& z) { return py::hash(py::str(std::string(z.name()))); })
      .def("__repr__",
           [](const timepkg::zone& z) {
             return "timepkg.Zone(" + std::string(py::repr(py::str(std::string(z.name())))) +
                    ")";
           })
      .def(py::pickle([](const timepkg::zone& z) { return std::string(z.name()); },
                      [](const std::string& name) {
                        return name.empty() ? timepkg::zone::current() : named_zone(name);
                      }));

  m.def("notations", &notations,
        "Every notation: (name, zone use, readable, duration, Python type of its values).");
  m.def("convert", &convert, py::arg("values"), py::arg("from_"), py::arg("to"),
        py::arg("from_zone"), py::arg("to_zone"), py::arg("repeated"), py::arg("skipped"),
        py::arg("carries"), py::arg("legacy_span"), py::arg("coerce"), py::arg("threads"),
        py::arg("from_unit"), py::arg("unit"), py::arg("as_list"), py::arg("objects") = false);
  m.def(
      "set_missing_values",
      [](const py::list& values) {
        for (const py::handle v : values) {
          g_missing_values.push_back(v.inc_ref().ptr());  // kept for the process's life
        }
      },
      "Objects read as missing values besides None and NaN.");
}
