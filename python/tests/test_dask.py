"""timepkg.dask.convert on a distributed cluster of two worker processes on loopback."""

import pandas as pd
import pytest

dask = pytest.importorskip("dask")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import timepkg  # noqa: E402 - after the modules it needs
import timepkg.dask  # noqa: E402


def test_dask_series_on_a_local_cluster():
    stamps = ["20050503160509", "20051030023000", "2005130100000", "20380701140000"]
    series = pd.Series(stamps * 50, index=range(100, 300), name="stamp")
    expected = timepkg.convert(series, "tpipe", "iso8601offset", zone="Europe/Berlin",
                               errors="coerce")
    # Timeouts far beyond what the cluster needs, so that a loaded machine only slows it.
    slow = {"distributed.comm.timeouts.connect": "600s", "distributed.comm.timeouts.tcp": "600s",
            "distributed.deploy.lost-worker-timeout": "600s"}
    with dask.config.set(slow), \
            distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                     host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        client.wait_for_workers(2)
        assert len(client.scheduler_info()["workers"]) == 2
        frames = dd.from_pandas(series, npartitions=4)
        converted = timepkg.dask.convert(frames, "tpipe", "iso8601offset", zone="Europe/Berlin",
                                         errors="coerce")
        assert converted.dtype == object and converted.name == "stamp"
        pd.testing.assert_series_equal(converted.compute(), expected)
        quads = timepkg.dask.convert(frames, "tpipe", "quad", zone="Europe/Berlin",
                                     errors="coerce")
        assert quads.dtype == "Int64"
        pd.testing.assert_series_equal(
            quads.compute(), timepkg.convert(series, "tpipe", "quad", zone="Europe/Berlin",
                                             errors="coerce"))
