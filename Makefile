# The front-door commands: `make run`, `make test` and `make dev` (the development program).
JOBS ?= $(shell nproc)
RUN_DIR := build/release
TEST_DIR := build/test
DEV_DIR := build/dev

.PHONY: run test dev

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

# The development program: patchers open as their files say, unlocked ones
# editable, and nothing is saved.
dev:
	scripts/install-deps
	cmake -S . -B $(DEV_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF -DZOV_DEVELOPMENT_BUILD=ON -DZOV_BUILD_TESTS=OFF
	cmake --build $(DEV_DIR) -j $(JOBS) --target zov
