# The two front-door commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
RUN_DIR := build/release
TEST_DIR := build/test

.PHONY: run test bench

# The program alone, its libraries as archives; the tests are `make test`'s.
run:
	scripts/install-deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF \
		-DZOV_BUILD_TESTS=OFF -DZOV_SHARED_LIBS=OFF -DZOV_BUILD_BENCH=ON
	cmake --build $(RUN_DIR) -j $(JOBS) --target zov
	$(RUN_DIR)/app/bin/zov --quit-after 1000 examples/hello.zovpat

# The benchmarks, beside the program they measure.
bench:
	scripts/install-deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF \
		-DZOV_BUILD_TESTS=OFF -DZOV_SHARED_LIBS=OFF -DZOV_BUILD_BENCH=ON
	cmake --build $(RUN_DIR) -j $(JOBS)

# The tests run on one Xvfb of their own, so windows show on any machine.
test:
	scripts/install-deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOV_SANITIZE=ON -DZOV_SHARED_LIBS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ../../scripts/with-display ctest --output-on-failure -j $(JOBS)
