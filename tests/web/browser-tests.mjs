// SPDX-License-Identifier: GPL-3.0-or-later
// The browser page driven in Chromium as a person would: typing, clicking, tapping and the keys, for a whole self
// test and a whole observer's assessment, the page rules, axe-core's WCAG 2.1 AA checks on every screen and
// pictures at three screen sizes. It speaks to whatever server is at baseUrl: the test server of this folder or
// VELTWeb itself. What it needs of that server comes in as functions: invite(kind, code) gives a new link's token,
// recorded(code) what the server keeps of the test of that code ({identification, topics: [{points, struck}]}),
// journalTotals(code), when given, the role totals the journal's reader gives that test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export const ScreenSizes = [
    { width: 375, height: 667 },
    { width: 768, height: 1024 },
    { width: 1366, height: 768 },
];

const ThanksText = 'Спасибо! Ваша оценка записана.';

// Points of the seven topics as a person gives them: [row, points] pairs typed, rows struck first.
const SelfAnswers = [
    { typed: [[1, 5], [3, 3], [8, 2]] },
    { typed: [[2, 10]] },
    { struck: [4], typed: [[1, 4], [2, 3], [5, 3]] },
    { typed: [[1, 2], [2, 2], [3, 2], [4, 2], [5, 2]], byArrows: true },
    { struck: [1, 2], typed: [[6, 7], [7, 3]] },
    { typed: [[1, 1], [2, 1], [3, 1], [4, 1], [5, 1], [6, 1], [7, 1], [8, 3]] },
    { typed: [[8, 6], [4, 4]], continueByEnter: true },
];
const ObserverAnswers = [1, 2, 3, 4, 5, 6, 7].map((topic) => ({ typed: [[topic, 6], [topic + 1, 4]] }));

function pointsOf(answer) {
    const points = [0, 0, 0, 0, 0, 0, 0, 0];
    for (const [row, value] of answer.typed) {
        points[row - 1] = value;
    }
    return points;
}

function writtenOf(answer) {
    const struck = [1, 2, 3, 4, 5, 6, 7, 8].map((row) => (answer.struck ?? []).includes(row));
    return { points: pointsOf(answer), struck };
}

const entry = (page, row) => page.getByRole('textbox', { name: `Баллы за утверждение ${row}`, exact: true });
const check = (page, verb, row) => page.getByRole('button', { name: `${verb} утверждение ${row}`, exact: true });
const continueButton = (page) => page.getByRole('button', { name: 'Enter - Продолжение' });

async function shownTotals(page) {
    return {
        total: Number(await page.locator('#total').textContent()),
        balance: Number(await page.locator('#balance').textContent()),
        continueAllowed: await continueButton(page).isEnabled(),
    };
}

// Everything the pages of a context say wrong: script errors, refused resources (a content security policy's
// refusal among them). The API's refusals that a test asks for, and the icon no page has, are no fault.
function watchConsole(context) {
    const problems = [];
    context.on('weberror', (error) => problems.push(`script error: ${error.error().name}: ${error.error().message}`));
    context.on('console', (message) => {
        const { url } = message.location();
        if (message.type() === 'error' && !url.includes('/api/') && !url.endsWith('/favicon.ico')) {
            problems.push(`console: ${message.text()}`);
        }
    });
    return problems;
}

async function checkAccessibility(page, screen) {
    if (!(await page.evaluate(() => 'axe' in window))) {
        await page.evaluate(axeSource);
    }
    const result = await page.evaluate(() =>
        window.axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
    const found = result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    assert.deepEqual(found, [], `axe-core on the ${screen} screen`);
}

// Every screen is checked and pictured at every size, then the page goes back to the size it had.
async function checkScreen(page, screen, pictures) {
    const size = page.viewportSize();
    for (const { width, height } of ScreenSizes) {
        await page.setViewportSize({ width, height });
        await checkAccessibility(page, `${screen} (${width}x${height})`);
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        assert.ok(overflow <= 0, `the ${screen} screen is wider than ${width} pixels by ${overflow}`);
        await page.screenshot({ path: path.join(pictures, `${screen}-${width}x${height}.png`) });
    }
    await page.setViewportSize(size);
}

async function identify(page, second) {
    const field = page.locator('#second-field');
    await field.click();
    await page.keyboard.type(second);
    await page.keyboard.press('Enter');
    await page.locator('#test').waitFor();
}

async function typeInto(page, row, value) {
    await entry(page, row).click();
    await page.keyboard.type(String(value));
}

async function answerTopic(page, topic, answer, beforeContinue = async () => {}) {
    await page.locator('#topic-heading', { hasText: `Тема ${topic}.` }).waitFor();
    for (const row of answer.struck ?? []) {
        await check(page, 'Убрать', row).click();
    }
    if (answer.byArrows) {
        await entry(page, 1).click();
        for (const [row, value] of answer.typed) {
            await page.keyboard.type(String(value));
            if (row < 8) {
                await page.keyboard.press('ArrowDown');
            }
            assert.equal(await entry(page, row).inputValue(), String(value));
        }
    } else {
        for (const [row, value] of answer.typed) {
            await typeInto(page, row, value);
        }
    }
    assert.deepEqual(await shownTotals(page), { total: 10, balance: 0, continueAllowed: true }, `topic ${topic}`);
    await beforeContinue();
    if (answer.continueByEnter) {
        await page.keyboard.press('Enter');
    } else {
        await continueButton(page).click();
    }
}

async function shownRoleTotals(page) {
    return (await page.locator('#totals-body td').allTextContents()).map(Number);
}

function pngSize(file) {
    const bytes = fs.readFileSync(file);
    assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', 'a PNG file');
    return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

export function browserTests({ baseUrl, invite, recorded, scoring, journalTotals, pictures }) {
    const openLink = async (page, token) => {
        await page.goto(`${baseUrl}/#${token}`);
    };
    return [
        ['a whole self test, typed and clicked, ends on the chart of the scoring', async (context) => {
            const page = await context.newPage();
            await openLink(page, await invite('self', 'К-1'));
            await page.locator('#identification').waitFor();
            assert.equal(new URL(page.url()).hash, '', 'the token leaves the address bar');
            assert.equal(await page.locator('#given-code').textContent(), 'К-1');
            await checkScreen(page, 'identification', pictures);
            await page.getByRole('button', { name: 'Enter - Ввод' }).click();
            await page.locator('#identification-status', { hasText: 'Не введены фамилия и инициалы' }).waitFor();
            await identify(page, 'Иванова А. Б.');
            for (const [index, answer] of SelfAnswers.entries()) {
                // The third topic is pictured with a statement struck and its points given.
                await answerTopic(page, index + 1, answer, async () => {
                    if (index === 2) {
                        await checkScreen(page, 'topic', pictures);
                    }
                });
            }
            await page.locator('#result').waitFor();
            const shown = await shownRoleTotals(page);
            assert.deepEqual(shown, await scoring(SelfAnswers.map(pointsOf)));
            if (journalTotals) {
                assert.deepEqual(await journalTotals('К-1'), shown, 'the totals the journal gives are those shown');
            }
            assert.deepEqual(await recorded('К-1'),
                { identification: 'Иванова А. Б.', topics: SelfAnswers.map(writtenOf) });
            assert.match(await page.locator('#result-title').textContent(), /К-1, Иванова А\. Б\./);
            await checkScreen(page, 'result', pictures);
            const [download] = await Promise.all([
                page.waitForEvent('download'),
                page.getByRole('button', { name: 'Сохранить график' }).click(),
            ]);
            assert.equal(download.suggestedFilename(), 'Тест Белбина.png');
            const saved = path.join(pictures, 'saved-chart.png');
            await download.saveAs(saved);
            assert.deepEqual(pngSize(saved), { width: 1002, height: 457 });
            await page.reload();
            await page.locator('#notice-text', { hasText: 'Этот тест уже пройден' }).waitFor();
        }],
        ['an observer\'s whole assessment ends on the thanks, without any total', async (context) => {
            const page = await context.newPage();
            await openLink(page, await invite('observer', 'К-2'));
            await page.locator('#identification').waitFor();
            assert.equal(await page.locator('#given-code').textContent(), 'К-2');
            assert.equal(await page.locator('label[for=second-field]').textContent(), 'Код наблюдателя');
            await page.getByRole('button', { name: 'Enter - Ввод' }).click();
            for (const [index, answer] of ObserverAnswers.entries()) {
                await answerTopic(page, index + 1, answer);
            }
            await page.getByRole('heading', { name: ThanksText }).waitFor();
            assert.equal(await page.locator('#totals-body td').count(), 0);
            assert.deepEqual(await recorded('К-2'), { identification: '', topics: ObserverAnswers.map(writtenOf) });
            await checkScreen(page, 'thanks', pictures);
        }],
        ['Continue waits for exactly ten points; too many are cut to what is left; a strike takes points away', async (context) => {
            const page = await context.newPage();
            await openLink(page, await invite('self', 'К-3'));
            await identify(page, 'Петров П. П.');
            await typeInto(page, 1, 4);
            await typeInto(page, 3, 3);
            await typeInto(page, 5, 2);
            assert.deepEqual(await shownTotals(page), { total: 9, balance: 1, continueAllowed: false });
            await typeInto(page, 2, 5);
            assert.equal(await entry(page, 2).inputValue(), '1', 'the entry keeps what the others leave');
            assert.deepEqual(await shownTotals(page), { total: 10, balance: 0, continueAllowed: true });
            await check(page, 'Убрать', 1).click();
            assert.deepEqual(await shownTotals(page), { total: 6, balance: 4, continueAllowed: false });
            await check(page, 'Вернуть', 1).click();
            assert.equal(await entry(page, 1).inputValue(), '0', 'a restored statement comes back with no points');
            await typeInto(page, 1, 15);
            assert.equal(await entry(page, 1).inputValue(), '4');
            assert.deepEqual(await shownTotals(page), { total: 10, balance: 0, continueAllowed: true });
        }],
        ['the keys: Up and Down move past struck rows, Ctrl+Delete strikes, Ctrl+Insert restores, Enter continues', async (context) => {
            const page = await context.newPage();
            await openLink(page, await invite('self', 'К-4'));
            await identify(page, 'Сидорова С. С.');
            await check(page, 'Убрать', 8).click();
            await entry(page, 1).click();
            await page.keyboard.press('ArrowUp');
            await assertFocused(page, 7);
            await page.keyboard.press('ArrowDown');
            await assertFocused(page, 1);
            await page.keyboard.type('7');
            await page.keyboard.press('ArrowDown');
            await page.keyboard.press('Control+Delete');
            await assertFocused(page, 3);
            await check(page, 'Вернуть', 2).waitFor();
            assert.equal(await page.locator('#entry-2').isDisabled(), true, 'the struck row takes no points');
            await page.keyboard.press('Control+Insert');
            await check(page, 'Убрать', 2).waitFor();
            assert.equal(await entry(page, 2).isEnabled(), true, 'Ctrl+Insert brings the statement back');
            await page.keyboard.type('3');
            await page.keyboard.press('Enter');
            await page.locator('#topic-heading', { hasText: 'Тема 2.' }).waitFor();
            await assertFocused(page, 1);
        }],
        ['a phone\'s touch: tapping entries and checks', async (context) => {
            const page = await context.newPage();
            await openLink(page, await invite('self', 'К-5'));
            await page.locator('#second-field').tap();
            await page.keyboard.type('Орлова О. О.');
            await page.getByRole('button', { name: 'Enter - Ввод' }).tap();
            await check(page, 'Убрать', 3).tap();
            await entry(page, 8).tap();
            await page.keyboard.type('10');
            assert.deepEqual(await shownTotals(page), { total: 10, balance: 0, continueAllowed: true });
            await continueButton(page).tap();
            await page.locator('#topic-heading', { hasText: 'Тема 2.' }).waitFor();
        }, { viewport: ScreenSizes[0], hasTouch: true, isMobile: true, deviceScaleFactor: 2 }],
        ['a reload continues at the next topic; the link in another browser and after the end is refused', async (context, browser) => {
            const page = await context.newPage();
            const token = await invite('self', 'К-6');
            await openLink(page, token);
            await identify(page, 'Зайцев З. З.');
            await answerTopic(page, 1, SelfAnswers[1]);
            await page.locator('#topic-heading', { hasText: 'Тема 2.' }).waitFor();
            await page.reload();
            await page.locator('#topic-heading', { hasText: 'Тема 2.' }).waitFor();
            const other = await browser.newContext();
            const otherPage = await other.newPage();
            await openLink(otherPage, token);
            await otherPage.locator('#notice-text', { hasText: 'Это приглашение уже открыто в другом браузере' }).waitFor();
            await checkScreen(otherPage, 'refusal', pictures);
            await other.close();
            for (let topic = 2; topic <= 7; ++topic) {
                await answerTopic(page, topic, SelfAnswers[1]);
            }
            await page.locator('#result').waitFor();
            await openLink(page, token);
            await page.reload();
            await page.locator('#notice-text', { hasText: 'Этот тест уже пройден' }).waitFor();
        }],
    ];
}

async function assertFocused(page, row) {
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')),
        `Баллы за утверждение ${row}`);
}

// The first load of the page from a new browser: bytes as they came over the wire (compressed), requests, and the
// time from the start of navigation until the identification can be typed into.
export async function measureFirstLoad({ baseUrl, invite }, executablePath) {
    const browser = await chromium.launch({ executablePath });
    try {
        const context = await browser.newContext();
        const page = await context.newPage();
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
        const transfers = new Map();
        cdp.on('Network.responseReceived', ({ requestId, response }) => transfers.set(requestId, { url: response.url, bytes: 0 }));
        cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
            if (transfers.has(requestId)) {
                transfers.get(requestId).bytes = encodedDataLength;
            }
        });
        await page.goto(`${baseUrl}/#${await invite('self', 'К-9')}`);
        await page.locator('#second-field').waitFor();
        const interactive = await page.evaluate(() => performance.now());
        const files = [...transfers.values()].map(({ url, bytes }) => ({ file: new URL(url).pathname, bytes }));
        return { files, totalBytes: files.reduce((sum, file) => sum + file.bytes, 0), interactiveMs: Math.round(interactive) };
    } finally {
        await browser.close();
    }
}

export async function runBrowserTests(options, executablePath) {
    fs.mkdirSync(options.pictures, { recursive: true });
    const browser = await chromium.launch({ executablePath });
    let failures = 0;
    try {
        for (const [name, run, contextOptions] of browserTests(options)) {
            const context = await browser.newContext({ viewport: ScreenSizes[2], locale: 'ru-RU', acceptDownloads: true, ...contextOptions });
            context.setDefaultTimeout(10000);
            const problems = watchConsole(context);
            try {
                await run(context, browser);
                assert.deepEqual(problems, [], 'what the page said wrong');
                console.log(`passed: ${name}`);
            } catch (error) {
                failures += 1;
                console.error(`FAILED: ${name}\n${error.stack}`);
            } finally {
                await context.close();
            }
        }
    } finally {
        await browser.close();
    }
    return failures;
}
