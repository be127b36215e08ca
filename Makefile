# Two commands do everything on a fresh machine: `make demo` and `make test`.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: all build demo test clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The verdict is written in ISO 8859-2; iconv shows it in a UTF-8 terminal.
demo: build
	@for example in typical cycle street_city_zip; do \
	  echo "== examples/$$example.txt"; \
	  ./$(BUILD)/fdkeeper examples/$$example.txt $(BUILD)/$$example.report || exit 1; \
	  iconv -f ISO-8859-2 -t UTF-8 $(BUILD)/$$example.report; \
	done

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# Release build, generated inputs, timings against the floor and the literal
# reference; writes docs/bench.csv, docs/bench.svg and docs/bench-targets.md.
.PHONY: bench
bench:
	bash bench/run.sh
