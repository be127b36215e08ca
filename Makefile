# Two commands do everything on a fresh machine: `make demo` and `make test`.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
# `make install` puts bin/fdkeeper and share/man/man1/fdkeeper.1 under PREFIX,
# itself under DESTDIR when that is set (for staging and packaging).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build demo test install package package-check clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The verdict is written in ISO 8859-2; iconv shows it in a UTF-8 terminal.
demo: build
	@for example in examples/*.txt; do \
	  name=$$(basename $$example .txt); \
	  echo "== $$example"; \
	  ./$(BUILD)/fdkeeper $$example $(BUILD)/$$name.report || exit 1; \
	  iconv -f ISO-8859-2 -t UTF-8 $(BUILD)/$$name.report; \
	  echo; \
	done

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package, $(BUILD)/fdkeeper_<version>_<architecture>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# Unpacks the package into a scratch root and runs the tool found there.
package-check: package
	tests/package_check.sh $(BUILD)

clean:
	rm -rf $(BUILD)
