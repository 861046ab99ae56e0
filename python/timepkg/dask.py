"""timepkg over Dask: a Dask Series converted partition by partition.

The same call runs on one machine or on a ``distributed`` cluster: each worker converts its
partitions with the library (the workers need timepkg importable, as they need pandas).
"""

from __future__ import annotations

from typing import Any

import pandas as pd

import timepkg


def _convert_partition(part: pd.Series, from_: str, to: str, options: dict) -> pd.Series:
    return timepkg.convert(part, from_, to, **options)


def convert(series: Any, from_: str, to: str, **options: Any) -> Any:
    """timepkg.convert() over a Dask Series: a Dask Series of the same partitions, index
    and name, whose values are what convert() gives for a pandas Series. The options are
    convert()'s; they are checked here, before any partition is converted (threads=None
    gives each partition every core of its worker's machine). With
    errors="raise", the ValueError of a value that cannot be converted comes from its
    partition when the result is computed, its position counted in that partition."""
    # An empty partition converted: the arguments checked and the result's type (meta).
    meta = timepkg.convert(pd.Series([], dtype=object, name=series.name), from_, to, **options)
    return series.map_partitions(_convert_partition, from_, to, options, meta=meta)
