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
  const proc = childProcess.spawn(executable, args, { env: env, stdio: ['ignore', 'ignore', 'ignore', 'ipc'] });
  child.process = proc;
  proc.on('error', () => {});
  proc.on('message', (m) => {
    if (m === 'listening' && child.onListening) {
      const fn = child.onListening;
      child.onListening = null;
      fn();
    }
  });
  proc.on('exit', () => childExited(child, proc));
  return proc;
}

function childExited(child, proc) {
  if (child.process !== proc)
    return;
  child.process = null;
  try {
    fs.unlinkSync(child.control);
  } catch (e) {
    // already gone
  }
  const willRestart = child.restart && !child.stopping ? 1 : 0;
  log('child ' + child.id + ' ended, restart ' + willRestart);
  frames.send(child.owner, 'terminated', { id: child.id, willRestart: willRestart });
  if (!willRestart) {
    children.delete(child.id);
    return;
  }
  child.onListening = () => frames.send(child.owner, 'restarted', { id: child.id, pid: child.process.pid });
  spawnChild(child);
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
    for (const child of children.values()) {
      if (child.owner === socket && child.process) {
        child.stopping = true;
        child.process.kill('SIGTERM');
      }
    }
  });
}

function endAll() {
  for (const child of children.values()) {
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
