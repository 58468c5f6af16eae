'use strict';
// The process manager: listens on --socket, starts one child per `start`,
// watches it, and ends when the --ppid process is gone.
const net = require('net');
const fs = require('fs');
const path = require('path');
const childProcess = require('child_process');
const frames = require('./frames');

function parseArguments(argv) {
  const options = { verbose: false };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--verbose')
      options.verbose = true;
    else if (a.startsWith('--') && i + 1 < argv.length)
      options[a.slice(2)] = argv[++i];
  }
  return options;
}

const options = parseArguments(process.argv.slice(2));
let logStream = null;

function log(text) {
  if (!logStream)
    return;
  logStream.write(new Date().toISOString() + ' ' + text + '\n');
}

function openLog() {
  if (!options.log)
    return;
  try {
    fs.mkdirSync(path.dirname(options.log), { recursive: true });
    logStream = fs.createWriteStream(options.log, { flags: 'a' });
  } catch (e) {
    logStream = null;
  }
}

const children = new Map(); // id -> child record
let nextChild = 1;

// A child that crashes is started again after a pause that doubles with
// each crash in a row, at most this many times; a run this long ends a row.
const RESTART_LIMIT = 3;
const RESTART_PAUSE_MS = 250;
const HEALTHY_RUN_MS = 10000;
const STDERR_KEPT = 4096; // bytes of a child's standard error kept

function socketFolder() {
  return path.dirname(options.socket);
}

function description(child) {
  return { id: child.id, pid: child.process ? child.process.pid : 0, running: child.process ? 1 : 0, path: child.path };
}

function failure(socket, request, details) {
  frames.respond(socket, request, frames.FAILURE, { error: { code: 16, details: details } });
}

function spawnChild(child) {
  const executable = child.executable || process.execPath;
  const env = Object.assign({}, process.env, {
    N4Z_SCRIPT: child.path,
    N4Z_CONTROL: child.control,
    N4Z_STDIO: child.stdio,
    N4Z_STDERR: child.stderr,
  });
  const args = [path.join(__dirname, 'child.js')].concat(child.options.map(String), [child.path], child.args.map(String));
  const proc = childProcess.spawn(executable, args, { env: env, stdio: ['ignore', 'ignore', 'pipe', 'ipc'] });
  child.process = proc;
  child.startedAt = Date.now();
  child.stderrTail = '';
  proc.on('error', () => {});
  proc.stderr.setEncoding('utf8');
  proc.stderr.on('data', (text) => {
    child.stderrTail = (child.stderrTail + text).slice(-STDERR_KEPT);
  });
  proc.on('message', (m) => {
    if (m === 'listening' && child.onListening) {
      const fn = child.onListening;
      child.onListening = null;
      fn();
    }
  });
  // Once its standard error is read to the end.
  proc.on('close', (code, signal) => childExited(child, proc, code, signal));
  return proc;
}

// The last line written to standard error, stack frames left out: for an
// uncaught error that is its message.
function lastErrorLine(text) {
  const lines = text.split('\n').map((l) => l.trimEnd()).filter((l) => l && !/^\s+at /.test(l));
  return lines.length ? lines[lines.length - 1].trim() : '(nothing)';
}

function ended(child, willRestart) {
  frames.send(child.owner, 'terminated', { id: child.id, willRestart: willRestart });
  if (!willRestart)
    children.delete(child.id);
}

// A stop or a closed host while a restart waits: the child ends there.
function cancelRestart(child) {
  if (!child.restartTimer)
    return false;
  clearTimeout(child.restartTimer);
  child.restartTimer = null;
  ended(child, 0);
  return true;
}

// Only a crash is restarted: a child that ended with status 0, or that was
// asked to stop, has finished.
function childExited(child, proc, code, signal) {
  if (child.process !== proc)
    return;
  child.process = null;
  try {
    fs.unlinkSync(child.control);
  } catch (e) {
    // already gone
  }
  const crashed = code !== 0 || signal !== null;
  if (!child.restart || child.stopping || !crashed) {
    log('child ' + child.id + ' ended, status ' + code);
    return ended(child, 0);
  }
  if (Date.now() - child.startedAt >= HEALTHY_RUN_MS)
    child.crashes = 0;
  child.crashes += 1;
  if (child.crashes > RESTART_LIMIT) {
    const details = child.path + ' crashed ' + child.crashes + ' times in a row and is not restarted; ' +
      'its last error line: ' + lastErrorLine(child.stderrTail);
    log('child ' + child.id + ': ' + details);
    frames.send(child.owner, 'error', { id: child.id, error: { code: 16, details: details } },
      { status: frames.FAILURE });
    return ended(child, 0);
  }
  const pause = RESTART_PAUSE_MS * 2 ** (child.crashes - 1);
  log('child ' + child.id + ' crashed, restart in ' + pause + ' ms');
  ended(child, 1);
  child.restartTimer = setTimeout(() => {
    child.restartTimer = null;
    child.onListening = () => frames.send(child.owner, 'restarted', { id: child.id, pid: child.process.pid });
    spawnChild(child);
  }, pause);
}

function start(socket, request) {
  const p = request.payload || {};
  const outputs = p.socketDescription || {};
  if (typeof p.path !== 'string' || typeof outputs.stdio !== 'string' || typeof outputs.stderr !== 'string')
    return failure(socket, request, 'start: missing path or socketDescription');
  const id = 'c' + process.pid + '_' + nextChild++;
  const child = {
    id: id,
    owner: socket,
    path: p.path,
    restart: p.restart ? 1 : 0,
    args: Array.isArray(p.args) ? p.args : [],
    options: Array.isArray(p.options) ? p.options : [],
    executable: typeof p.executable === 'string' && p.executable ? p.executable : null,
    stdio: outputs.stdio,
    stderr: outputs.stderr,
    control: path.join(socketFolder(), id + '_ctl'),
    process: null,
    stopping: false,
    onListening: null,
    crashes: 0,
    startedAt: 0,
    stderrTail: '',
    restartTimer: null,
  };
  children.set(id, child);
  frames.send(socket, 'loadstart', { id: id });
  child.onListening = () => {
    frames.respond(socket, request, frames.SUCCESS,
      { id: id, pid: child.process.pid, socketDescription: { control: child.control } });
    frames.send(socket, 'loadend', { id: id });
  };
  spawnChild(child);
  log('started ' + id + ' for ' + child.path);
}

function stop(socket, request) {
  const child = children.get((request.payload || {}).id);
  if (!child)
    return failure(socket, request, 'stop: no such process ID');
  child.stopping = true;
  if (child.process)
    child.process.kill('SIGTERM');
  frames.respond(socket, request, frames.SUCCESS, { id: child.id });
  cancelRestart(child);
}

function processStatus(socket, request) {
  const child = children.get((request.payload || {}).id);
  if (!child)
    return failure(socket, request, 'processStatus: no such process ID');
  frames.respond(socket, request, frames.SUCCESS, { description: description(child) });
}

function status(socket, request) {
  const list = [];
  for (const child of children.values())
    list.push(description(child));
  frames.respond(socket, request, frames.SUCCESS,
    { description: { id: 'manager', pid: process.pid, running: 1, path: __filename, children: list } });
}

function findNpm(executable) {
  if (executable) {
    const beside = path.join(path.dirname(executable), 'npm');
    if (fs.existsSync(beside))
      return beside;
  }
  const beside = path.join(path.dirname(process.execPath), 'npm');
  return fs.existsSync(beside) ? beside : 'npm';
}

function npm(socket, request) {
  const p = request.payload || {};
  if (typeof p.path !== 'string')
    return failure(socket, request, 'npm: missing path');
  const program = typeof p.npmPath === 'string' && p.npmPath ? p.npmPath : findNpm(p.executable);
  const args = Array.isArray(p.args) ? p.args.map(String) : [];
  childProcess.execFile(program, args, { cwd: p.path }, (err, stdout, stderr) => {
    if (err && typeof err.code !== 'number')
      return failure(socket, request, 'npm: ' + err.message);
    frames.respond(socket, request, frames.SUCCESS,
      { code: err ? err.code : 0, stdout: String(stdout), stderr: String(stderr) });
  });
}

const handlers = { start: start, stop: stop, status: status, processStatus: processStatus, npm: npm };

function serve(socket) {
  frames.reader(socket, (request) => {
    const handler = handlers[request.type];
    if (!handler || typeof request.uid !== 'string')
      return;
    log('request ' + request.type);
    handler(socket, request);
  });
  socket.on('error', () => {});
  socket.on('close', () => {
    for (const child of [...children.values()]) {
      if (child.owner !== socket)
        continue;
      child.stopping = true;
      if (child.process)
        child.process.kill('SIGTERM');
      else
        cancelRestart(child);
    }
  });
}

function endAll() {
  for (const child of children.values()) {
    if (child.restartTimer)
      clearTimeout(child.restartTimer);
    if (child.process) {
      child.stopping = true;
      child.process.kill('SIGTERM');
    }
  }
  try {
    fs.unlinkSync(options.socket);
  } catch (e) {
    // already gone
  }
  process.exit(0);
}

function watchParent() {
  const ppid = parseInt(options.ppid, 10);
  if (!ppid)
    return;
  setInterval(() => {
    try {
      process.kill(ppid, 0);
    } catch (e) {
      endAll();
    }
  }, 500).unref();
}

function main() {
  if (!options.socket) {
    process.stderr.write('index.js: --socket is required\n');
    process.exit(2);
  }
  openLog();
  try {
    fs.unlinkSync(options.socket);
  } catch (e) {
    // nothing there before
  }
  const server = net.createServer(serve);
  server.on('error', (e) => {
    log('listen failed: ' + e.message);
    process.exit(1);
  });
  server.listen(options.socket, () => log('listening on ' + options.socket + ' as ' + options.zovenv));
  watchParent();
  process.on('SIGTERM', endAll);
}

main();
