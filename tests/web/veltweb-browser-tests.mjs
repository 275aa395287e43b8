// SPDX-License-Identifier: GPL-3.0-or-later
// The browser tests of this folder against a running VELTWeb: the links made by VELTJournal invite, what was
// written read back by VELTJournal export, each test verified and of the kind and person its link named.
// Arguments: VELTWeb's base URL, the folder of belbin.js + belbin.wasm, the folder for the pictures. The environment
// gives VELTJOURNAL, the journal's location (BELBIN_TEST_JOURNAL) and its passphrase (BELBIN_TEST_PASSPHRASE).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [baseUrl, moduleFolder, pictures] = process.argv.slice(2);
const executablePath = process.env.BELBIN_CHROMIUM ?? '/usr/bin/chromium';
const { runBrowserTests, measureFirstLoad } = await import(pathToFileURL(path.join(here, 'browser-tests.mjs')).href);
const { default: createBelbin } = await import(pathToFileURL(path.join(moduleFolder, 'belbin.js')).href);
const belbin = await createBelbin({ wasmBinary: fs.readFileSync(path.join(moduleFolder, 'belbin.wasm')) });

const TopicCount = 7;
const StatementsPerTopic = 8;
const RoleCount = 8;

function conductor(verb, ...options) {
    return execFileSync(process.env.VELTJOURNAL,
        [verb, ...options, '--journal', process.env.BELBIN_TEST_JOURNAL, '--passphrase-stdin'],
        { input: `${process.env.BELBIN_TEST_PASSPHRASE}\n`, encoding: 'utf8', stdio: 'pipe', env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
}

// The cells of a line of the export: separated by semicolons, a cell in quotes may hold them and doubled quotes.
function csvCells(line) {
    const cells = [];
    let cell = '';
    let quoted = false;
    for (let i = 0; i < line.length; ++i) {
        const c = line[i];
        if (quoted && c === '"' && line[i + 1] === '"') {
            cell += '"';
            ++i;
        } else if (c === '"') {
            quoted = !quoted;
        } else if (c === ';' && !quoted) {
            cells.push(cell);
            cell = '';
        } else {
            cell += c;
        }
    }
    cells.push(cell);
    return cells;
}

function exportedTests() {
    const output = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'velt-export-')), 'tests.csv');
    try {
        conductor('export', '--format', 'csv', '--output', output);
        const [header, ...lines] = fs.readFileSync(output, 'utf8').replace(/^\uFEFF/, '').split(/\r?\n/).filter(Boolean);
        const names = csvCells(header);
        // The eight role totals are the columns right after complete.
        const firstTotal = names.indexOf('complete') + 1;
        return lines.map((line) => {
            const cells = csvCells(line);
            const row = Object.fromEntries(names.map((name, i) => [name, cells[i]]));
            return { row, totals: cells.slice(firstTotal, firstTotal + RoleCount).map(Number) };
        });
    } finally {
        fs.rmSync(path.dirname(output), { recursive: true });
    }
}

// The one test of the person the links of this run named: a self test by its code, an assessment by the person
// assessed. Whatever the export gives, the test must be verified.
function exportedTestOf(code) {
    const found = exportedTests().filter(({ row }) => (row.kind === 'self' ? row.code : row.subject_code) === code);
    assert.equal(found.length, 1, `one test in the export for ${code}`);
    const [test] = found;
    assert.equal(test.row.verified, '1', `the test for ${code} is verified: ${test.row.problem}`);
    return test;
}

const kinds = new Map();
const options = {
    baseUrl,
    pictures,
    invite: async (kind, code) => {
        const link = conductor('invite', '--base-url', baseUrl, kind === 'self' ? '--code' : '--observer-of', code).trim();
        kinds.set(code, kind);
        return new URL(link).hash.slice(1);
    },
    recorded: async (code) => {
        const { row } = exportedTestOf(code);
        assert.equal(row.kind, kinds.get(code), `the kind of the test for ${code}`);
        assert.equal(row.subject_code, row.kind === 'observer' ? code : '', `the person assessed for ${code}`);
        const topics = [];
        for (let t = 1; t <= TopicCount; ++t) {
            const cells = [...Array(StatementsPerTopic).keys()].map((s) => `T${t}S${s + 1}`);
            topics.push({ points: cells.map((name) => Number(row[name])), struck: cells.map((name) => row[`${name}_struck`] === '1') });
        }
        return { identification: row.kind === 'observer' ? row.code : row.surname, topics };
    },
    journalTotals: async (code) => exportedTestOf(code).totals,
    scoring: async (topics) => belbin.roleTotals(topics),
};

const failures = await runBrowserTests(options, executablePath);
const load = await measureFirstLoad(options, executablePath);
fs.writeFileSync(path.join(pictures, 'first-load.json'), `${JSON.stringify(load, null, 2)}\n`);
console.log(`first load: ${load.totalBytes} bytes over the wire in ${load.files.length} files, ` +
    `identification ready after ${load.interactiveMs} ms`);
process.exit(failures === 0 ? 0 : 1);
