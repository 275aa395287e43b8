// SPDX-License-Identifier: GPL-3.0-or-later
// The table of page-rule cases that the native build runs too (PageRuleCasesTest.cpp), here against belbin.js +
// belbin.wasm, the very module the browser page loads. Arguments: the table, the folder of the module.
// Exits 77 (skipped) when the WebAssembly build is not there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [tablePath, moduleFolder] = process.argv.slice(2);
const modulePath = path.join(moduleFolder, 'belbin.js');
if (!fs.existsSync(modulePath)) {
    console.log(`no WebAssembly build in ${moduleFolder}: skipped`);
    process.exit(77);
}
const { default: createBelbin } = await import(pathToFileURL(modulePath).href);
const belbin = await createBelbin({ wasmBinary: fs.readFileSync(path.join(moduleFolder, 'belbin.wasm')) });
const table = JSON.parse(fs.readFileSync(tablePath, 'utf8'));

function play(page, step) {
    switch (step.do) {
    case 'focus': return page.focused(step.row);
    case 'click': return page.clicked(step.row);
    case 'leave': return page.left(step.row);
    case 'type': return page.typed(step.row, step.text);
    case 'check': return page.checkClicked(step.row);
    case 'start': return page.startTopic(step.topic);
    case 'key':
        assert.equal(page.keyPressed(step.row, step.key, !!step.ctrl, !!step.alt), !!step.consumed, step.key);
        return undefined;
    default: throw new Error(`unknown step ${step.do}`);
    }
}

const rows = [1, 2, 3, 4, 5, 6, 7, 8];
const shown = {
    texts: (page) => rows.map((row) => page.entryText(row)),
    struck: (page) => page.struckRows(),
    points: (page) => page.points(),
    total: (page) => page.total(),
    balance: (page) => page.balance(),
    continueAllowed: (page) => page.continueAllowed(),
    current: (page) => page.currentEntry(),
    topic: (page) => page.topic(),
    focusRequest: (page) => page.takeFocusRequest(),
    status: (page) => page.status(),
};

let failures = 0;
function check(name, run) {
    try {
        run();
    } catch (error) {
        failures += 1;
        console.error(`FAILED: ${name}\n${error.message}`);
    }
}

for (const pageCase of table.pages) {
    check(pageCase.name, () => {
        const perspective = pageCase.perspective === 'observer' ? belbin.Perspective.Observer : belbin.Perspective.Self;
        const page = new belbin.TopicPage(perspective);
        try {
            page.startTopic(pageCase.topic ?? 1);
            pageCase.steps.forEach((step) => play(page, step));
            for (const [field, expected] of Object.entries(pageCase.expect)) {
                assert.deepEqual(shown[field](page), expected, field);
            }
        } finally {
            page.delete();
        }
    });
}
for (const [typed, points] of table.entryValues) {
    check(`entry text "${typed}"`, () => assert.equal(belbin.entryValue(typed), points));
}
for (const scoringCase of table.scoring) {
    check(scoringCase.name, () => assert.deepEqual(belbin.roleTotals(scoringCase.topics), scoringCase.totals));
}

const count = table.pages.length + table.entryValues.length + table.scoring.length;
console.log(`${count - failures} of ${count} cases as the table says`);
process.exit(failures === 0 ? 0 : 1);
