"""Types of the extension module: the loops and zones on timepkg.hpp."""

from typing import Any, List, Optional, Tuple

__version__: str
MISSING_INT: int


class Zone:
    def __init__(self, name: str) -> None: ...
    @staticmethod
    def utc() -> "Zone": ...
    @staticmethod
    def current() -> "Zone": ...
    @property
    def name(self) -> str: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...


def notations() -> List[Tuple[str, str, bool, bool, str]]: ...


def convert(values: Any, from_: Optional[str], to: Optional[str], from_zone: Optional[Zone],
            to_zone: Optional[Zone], repeated: str, skipped: str, carries: bool,
            legacy_span: bool, coerce: bool, threads: int, from_unit: str, unit: str,
            as_list: bool, objects: bool = ...) -> Any: ...


def set_missing_values(values: List[Any]) -> None: ...
