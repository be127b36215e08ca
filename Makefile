# Two commands do everything on a fresh machine: `make demo` and `make test`.
# Each target first installs the Debian packages it needs that are missing
# (tools/need, from the lists in tools/packages.txt).
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
# `make install` puts bin/fdkeeper and share/man/man1/fdkeeper.1 under PREFIX,
# itself under DESTDIR when that is set (for staging and packaging).
PREFIX ?= /usr/local
DESTDIR ?=
NEED = tools/need

.PHONY: all tool build demo test install package package-check clean sanitize \
	fuzz lint bigfile-check bench

all: build

# The tool alone: no GoogleTest and no test is needed or built. The build
# folder is shared with the tests; BUILD_TESTING says which of them it holds.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
BUILD_TOOL = $(CONFIGURE) -DBUILD_TESTING=OFF $(CMAKE_FLAGS) && \
	cmake --build $(BUILD) -j $(JOBS) --target fdkeeper
BUILD_ALL = $(CONFIGURE) -DBUILD_TESTING=ON $(CMAKE_FLAGS) && \
	cmake --build $(BUILD) -j $(JOBS)

tool:
	$(NEED) tool
	$(BUILD_TOOL)

# The tool and every test.
build:
	$(NEED) build
	$(BUILD_ALL)

# Each example's report, then what --explain, --lossless, --normal-forms and
# --repair print
# about it. The verdict is written in ISO 8859-2; iconv shows it in a UTF-8
# terminal.
demo:
	$(NEED) demo
	$(BUILD_TOOL)
	@for example in examples/*.txt; do \
	  name=$$(basename $$example .txt); \
	  echo "== $$example"; \
	  ./$(BUILD)/fdkeeper --explain --lossless --normal-forms --repair $$example \
	    $(BUILD)/$$name.report >$(BUILD)/$$name.blocks || exit 1; \
	  iconv -f ISO-8859-2 -t UTF-8 $(BUILD)/$$name.report; \
	  echo "-- fdkeeper --explain --lossless --normal-forms --repair"; \
	  iconv -f ISO-8859-2 -t UTF-8 $(BUILD)/$$name.blocks; \
	  echo; \
	done

test:
	$(NEED) test
	$(BUILD_ALL)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install:
	$(NEED) install
	$(BUILD_TOOL)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package, $(BUILD)/fdkeeper_<version>_<architecture>.deb.
package:
	$(NEED) package
	$(BUILD_TOOL)
	cd $(BUILD) && cpack -G DEB

# Unpacks the package into a scratch root and runs the tool found there.
package-check: package
	$(NEED) package-check
	tests/package_check.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(LINT_BUILD) $(WEB_BUILD)

# The tool and every test built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own; any finding fails.
SANITIZE_BUILD ?= build-sanitize
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

sanitize:
	$(NEED) sanitize
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFDKEEPER_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# libFuzzer targets (clang) for the line parsers, the line reader and the
# whole run, each for FUZZ_SECONDS; prints the executions each reached.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	$(NEED) fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DFDKEEPER_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# clang-tidy (checks in .clang-tidy) and cppcheck over every source file of
# the compile database, then clang-format in check mode; any finding fails.
# cppcheck's useStlAlgorithm is off: a plain loop over a set reads better here
# than std::transform with an inserter.
LINT_BUILD ?= build-lint
LINT_SOURCES = $(shell find cli depend fuzz tests -name '*.cc' -o -name '*.h')

lint:
	$(NEED) lint
	cmake -S . -B $(LINT_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DFDKEEPER_FUZZ=ON
	run-clang-tidy -p $(LINT_BUILD) -quiet -j $(JOBS) '$(CURDIR)/(cli|depend|fuzz|tests)/'
	cppcheck --project=$(LINT_BUILD)/compile_commands.json --std=c++17 --library=googletest --library=posix --enable=warning,style,performance,portability --suppress=missingIncludeSystem --suppress=useStlAlgorithm --inline-suppr --error-exitcode=1 -q -j $(JOBS)
	clang-format --dry-run -Werror $(LINT_SOURCES)

# Sources of 100 and 200 MB: bounded memory and linear time (about a minute
# and a half; outside make test, as a benchmark).
bigfile-check:
	$(NEED) bigfile-check
	$(BUILD_TOOL)
	bench/bigfile_check $(BUILD)/fdkeeper

# Release build, generated inputs, timings against the floor and the literal
# reference; writes docs/bench.csv, docs/bench.svg and docs/bench-targets.md.
# Then the options against the plain run; writes docs/bench-options.md.
bench:
	$(NEED) bench
	bash bench/run.sh
	bash bench/options.sh
	bash bench/throughput.sh

# The page: the same engine compiled to WebAssembly by Emscripten and inlined
# into one file, $(WEB_BUILD)/fdkeeper.html, that opens from file://.
# Emscripten's node tools find their modules under NODE_PATH.
WEB_BUILD ?= build-web
.PHONY: web web-test

web:
	$(NEED) web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

# The engine in Node.js against the native binary, then the page in headless
# Chromium (puppeteer-core, pinned in web/package-lock.json).
web-test: build web
	$(NEED) web-test
	cd web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; }
	node web/test/run.js $(BUILD)/fdkeeper $(WEB_BUILD)
