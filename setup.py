"""The timepkg Python package, built by the project's own CMake.

    /usr/bin/python3 -m pip install --no-build-isolation .

builds libtimepkg.so and the extension module with CMake (Release), and puts the package
with the library beside its extension module (which finds it there) into the wheel.
"""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        return re.search(r"project\(timepkg VERSION ([0-9.]+)", cmake.read()).group(1)


class CMakeBuild(build_ext):
    """Builds the extension module and the library with CMake, for this interpreter."""

    def build_extension(self, ext):
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        stage = os.path.abspath(os.path.join(self.build_temp, "stage"))
        subprocess.check_call([
            "cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
            "-DTIMEPKG_BUILD_TESTS=OFF", "-DTIMEPKG_BUILD_TOOLS=OFF",
            "-DTIMEPKG_BUILD_EXAMPLES=OFF", "-DTIMEPKG_BUILD_PYTHON=ON",
            f"-DTIMEPKG_PYTHON={sys.executable}", "-DCMAKE_INSTALL_LIBDIR=lib",
            "-DTIMEPKG_PYTHON_INSTALL_DIR=python"])
        subprocess.check_call(["cmake", "--build", build, "--target", "timepkg_python",
                               "-j", str(os.cpu_count() or 1)])
        for component in ("python", "runtime"):
            subprocess.check_call(["cmake", "--install", build, "--prefix", stage,
                                   "--component", component])
        package = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(package, exist_ok=True)
        built = os.path.join(stage, "python", "timepkg")
        module = next(f for f in os.listdir(built) if f.startswith("_core."))
        shutil.copyfile(os.path.join(built, module), self.get_ext_fullpath(ext.name))
        # The library under its soname, a file of its own (a wheel keeps no symbolic link).
        soname = next(f for f in os.listdir(os.path.join(stage, "lib"))
                      if re.fullmatch(r"libtimepkg\.so\.\d+", f))
        shutil.copyfile(os.path.join(stage, "lib", soname), os.path.join(package, soname))


setup(
    name="timepkg",
    version=version(),
    description="The pipeline's time notations for numpy, pandas and Dask, on libtimepkg",
    packages=["timepkg"],
    package_dir={"": "python"},
    package_data={"timepkg": ["py.typed", "_core.pyi"]},
    ext_modules=[Extension("timepkg._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
    install_requires=["numpy"],
    extras_require={"pandas": ["pandas"], "dask": ["dask", "distributed", "pandas"]},
)
