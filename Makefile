# The two front-door commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
RUN_DIR := build/release
TEST_DIR := build/test
LTO_DIR := build/lto

.PHONY: run test lto-check

run:
	scripts/install-deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)
	$(RUN_DIR)/app/bin/zov --quit-after 1000 examples/hello.zovpat

# The tests run on one Xvfb of their own, so windows show on any machine.
test:
	scripts/install-deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOV_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ../../scripts/with-display ctest --output-on-failure -j $(JOBS)

# Links the program with link-time optimisation only to compare every
# translation unit's declarations: a function or type declared differently
# in two places fails the build (cmake/ZovLtoCheck.cmake).
lto-check:
	scripts/install-deps
	cmake -S . -B $(LTO_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DZOV_SANITIZE=OFF -DZOV_BUILD_TESTS=OFF -DZOV_LTO_CHECK=ON
	cmake --build $(LTO_DIR) -j $(JOBS) --target zov
