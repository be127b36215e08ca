# The set-up every bench script shares, sourced from the repository root:
# builds the tool and the bench programs into $BUILD (build-bench unless set)
# and names them. SEED picks the generated inputs.
BUILD=${BUILD:-build-bench}
SEED=${SEED:-1}

tools/need bench   # gnuplot, among others

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DFDKEEPER_BENCH=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j 2 >/dev/null

tool=$BUILD/fdkeeper
measure=$BUILD/bench/measure
inputs=$BUILD/inputs
mkdir -p "$inputs" docs
