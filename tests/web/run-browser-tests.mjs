// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the test server of this folder on a free port and runs the browser tests against it in the system's
// Chromium. Arguments: the page's folder, the folder of belbin.js + belbin.wasm, the folder for the pictures.
// Exits 77 (skipped) when the WebAssembly build, the browser or this folder's npm packages are not there.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [pageFolder, moduleFolder, pictures] = process.argv.slice(2);
const executablePath = process.env.BELBIN_CHROMIUM ?? '/usr/bin/chromium';
const missing = [
    [path.join(moduleFolder, 'belbin.wasm'), 'the WebAssembly build (cmake --preset wasm)'],
    [executablePath, 'Chromium'],
    [path.join(here, 'node_modules', 'playwright-core'), 'the npm packages of the browser tests (npm ci)'],
].find(([file]) => !fs.existsSync(file));
if (missing) {
    console.log(`skipped: no ${missing[1]}`);
    process.exit(77);
}

const { runBrowserTests, measureFirstLoad } = await import(pathToFileURL(path.join(here, 'browser-tests.mjs')).href);
const { default: createBelbin } = await import(pathToFileURL(path.join(moduleFolder, 'belbin.js')).href);
const belbin = await createBelbin({ wasmBinary: fs.readFileSync(path.join(moduleFolder, 'belbin.wasm')) });

const server = spawn(process.execPath, [path.join(here, 'test-server.mjs'), pageFolder, moduleFolder],
    { stdio: ['ignore', 'pipe', 'inherit'] });
const baseUrl = await new Promise((resolve, reject) => {
    readline.createInterface({ input: server.stdout }).once('line', resolve);
    server.once('exit', (code) => reject(new Error(`the test server ended (${code})`)));
});

const options = {
    baseUrl,
    pictures,
    invite: async (kind, code) => {
        const response = await fetch(`${baseUrl}/test/invitation`, { method: 'POST', body: JSON.stringify({ kind, code }) });
        return (await response.json()).token;
    },
    recorded: async (code) => {
        const sessions = await (await fetch(`${baseUrl}/test/sessions`)).json();
        const { identification, topics } = sessions.find((session) => session.code === code);
        return { identification, topics };
    },
    // What the station's scoring makes of the points of the seven topics.
    scoring: async (topics) => belbin.roleTotals(topics),
};

let failures = 1;
try {
    failures = await runBrowserTests(options, executablePath);
    const load = await measureFirstLoad(options, executablePath);
    fs.writeFileSync(path.join(pictures, 'first-load.json'), `${JSON.stringify(load, null, 2)}\n`);
    console.log(`first load: ${load.totalBytes} bytes over the wire in ${load.files.length} files, ` +
        `identification ready after ${load.interactiveMs} ms`);
} finally {
    server.kill();
}
process.exit(failures === 0 ? 0 : 1);
