# The front-door commands: `make run`, `make test` and `make dev` (the development program).
JOBS ?= $(shell nproc)
RUN_DIR := build/release
TEST_DIR := build/test
OPT_DIR := build/opt
LTO_DIR := build/lto
DEV_DIR := build/dev
EDITOR_DIR := build/editor

# Every XDG folder follows from HOME.
OWN_HOME := env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME \
	-u XDG_DOCUMENTS_DIR -u XDG_DESKTOP_DIR

.PHONY: run test bench dev editor lto-check test-sanitized test-optimised plugin

# The program alone, its libraries as archives; the tests are `make test`'s.
run:
	scripts/install-deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF \
		-DZOV_BUILD_TESTS=OFF -DZOV_SHARED_LIBS=OFF -DZOV_BUILD_BENCH=ON
	cmake --build $(RUN_DIR) -j $(JOBS) --target zov
	$(RUN_DIR)/app/bin/zov --quit-after 1000 examples/hello.zovpat

# The plug-in library a host program loads, beside the program's build:
# build/release/app/plugin/ZovPlugLib.bundle, and beside it the installation
# checker that loads it, zovchecker.bundle.
plugin:
	scripts/install-deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF \
		-DZOV_BUILD_TESTS=OFF -DZOV_SHARED_LIBS=OFF -DZOV_BUILD_BENCH=ON
	cmake --build $(RUN_DIR) -j $(JOBS) --target ZovPlugLib zovchecker

# The benchmarks, beside the program they measure.
bench:
	scripts/install-deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF \
		-DZOV_BUILD_TESTS=OFF -DZOV_SHARED_LIBS=OFF -DZOV_BUILD_BENCH=ON
	cmake --build $(RUN_DIR) -j $(JOBS)

# Every test twice: with the sanitizers (debug), then optimised as the
# program is built; then the check that every function has one declaration,
# and that the program exports what the test bundles need and no more;
# then the development program and the editing program, so that their
# recipes stay whole.
# The tests run on one Xvfb of their own, so windows show on any machine.
test: test-sanitized test-optimised lto-check dev editor

test-sanitized:
	scripts/install-deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOV_SANITIZE=ON -DZOV_SHARED_LIBS=ON \
		-DZOV_BUILD_BENCH=OFF -DZOV_LINE_TABLES_ONLY=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ../../scripts/with-display ctest --output-on-failure -j $(JOBS)

test-optimised:
	scripts/install-deps
	cmake -S . -B $(OPT_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF -DZOV_SHARED_LIBS=ON \
		-DZOV_BUILD_BENCH=ON -DZOV_LINE_TABLES_ONLY=ON
	cmake --build $(OPT_DIR) -j $(JOBS)
	cd $(OPT_DIR) && ../../scripts/with-display ctest --output-on-failure -j $(JOBS)

# The development program: the editor's flags (0x20), which edit, undo and
# save patchers; it keeps no preferences and has no file database. It runs
# the example once, so a program that does not start fails here; that run
# keeps its documents folder and log in a home of its own in the tree, as
# the tests do, since `make test` leaves the user's home as it found it.
dev:
	scripts/install-deps
	cmake -S . -B $(DEV_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF \
		-DZOV_DEVELOPMENT_BUILD=ON -DZOV_BUILD_TESTS=OFF -DZOV_SHARED_LIBS=OFF -DZOV_BUILD_BENCH=OFF \
		-DZOV_LINE_TABLES_ONLY=ON
	cmake --build $(DEV_DIR) -j $(JOBS) --target zov
	mkdir -p $(DEV_DIR)/home
	$(OWN_HOME) HOME=$(CURDIR)/$(DEV_DIR)/home $(DEV_DIR)/app/bin/zov --quit-after 1000 examples/hello.zovpat

# The editing program: the editor's own flags (0x01), with the file database,
# the browsers, packages, reference pages and saved preferences. It runs the
# example once, so a program that does not start fails here.
editor:
	scripts/install-deps
	cmake -S . -B $(EDITOR_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_SANITIZE=OFF \
		-DZOV_EDITOR_BUILD=ON -DZOV_BUILD_TESTS=OFF -DZOV_SHARED_LIBS=OFF -DZOV_BUILD_BENCH=OFF \
		-DZOV_LINE_TABLES_ONLY=ON
	cmake --build $(EDITOR_DIR) -j $(JOBS) --target zov
	mkdir -p $(EDITOR_DIR)/home
	$(OWN_HOME) HOME=$(CURDIR)/$(EDITOR_DIR)/home $(EDITOR_DIR)/app/bin/zov --quit-after 1000 examples/hello.zovpat

# Links the program with link-time optimisation only to compare every
# translation unit's declarations: a function or type declared differently
# in two places fails the build (cmake/ZovLtoCheck.cmake).
lto-check:
	scripts/install-deps
	cmake -S . -B $(LTO_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DZOV_SANITIZE=OFF -DZOV_BUILD_TESTS=OFF \
		-DZOV_SHARED_LIBS=OFF -DZOV_LTO_CHECK=ON
	cmake --build $(LTO_DIR) -j $(JOBS) --target zov ZovPlugLib
	scripts/check-exports --same $(LTO_DIR)/app/bin/zov \
		$(LTO_DIR)/app/plugin/ZovPlugLib.bundle/Contents/Linux/ZovPlugLib.so
	scripts/check-exports $(LTO_DIR)/app/bin/zov $(OPT_DIR)/tests/fixtures/externals \
		$(LTO_DIR)/app/bin/Frameworks/ZovAudioAPI.framework/Contents/Linux/ZovAudioAPI.so
	scripts/check-exports $(LTO_DIR)/app/bin/zov $(LTO_DIR)/app/bin/externals \
		$(LTO_DIR)/app/bin/Frameworks/ZovAudioAPI.framework/Contents/Linux/ZovAudioAPI.so
