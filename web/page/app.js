// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's questionnaire. Every rule of the topic page, every text of the questionnaire and the scoring come
// from the station's own code compiled to WebAssembly (belbin.js); this script only draws what the module decides
// and forwards what the person does. The server (its contract: POST /api/<verb>, JSON) records each step.
import createBelbin from '/belbin.js';

const element = (id) => document.getElementById(id);
const screens = ['notice', 'identification', 'test', 'result', 'thanks'];

function show(screen) {
    for (const id of screens) {
        element(id).hidden = id !== screen;
    }
}

function notice(text) {
    element('notice-text').textContent = text;
    show('notice');
}

// --- the server -----------------------------------------------------------------------------------------------

class Refusal extends Error {}

// The session's token against cross-site requests, kept for a reload of this tab (the fragment is gone by then).
const session = {
    get csrf() { return window.sessionStorage.getItem('velt_csrf') ?? ''; },
    set csrf(value) { window.sessionStorage.setItem('velt_csrf', value); },
};

async function call(verb, body) {
    let response;
    try {
        response = await fetch(`/api/${verb}`, {
            method: 'POST',
            credentials: 'same-origin',
            headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': session.csrf },
            body: JSON.stringify(body),
        });
    } catch {
        throw new Refusal('Нет связи с сервером: проверьте подключение к сети и нажмите кнопку ещё раз.');
    }
    const answer = await response.json().catch(() => ({}));
    if (!response.ok) {
        throw new Refusal(answer.message || 'Сервер не принял ответ: обновите страницу и попробуйте ещё раз.');
    }
    return answer;
}

// The token is in the fragment, which no server log sees; it leaves the address bar at once.
function takeToken() {
    const token = window.location.hash.slice(1);
    if (token) {
        window.history.replaceState(null, '', window.location.pathname + window.location.search);
    }
    return token;
}

// --- identification -------------------------------------------------------------------------------------------

function showIdentification(belbin, test) {
    const observer = test.kind === 'observer';
    element('given-code-caption').textContent = observer ? belbin.assessedCodeCaption : 'Код обследуемого';
    element('given-code').textContent = test.code;
    element('observer-about').hidden = !observer;
    element('second-caption').textContent = observer ? belbin.observerCodeCaption : belbin.surnameCaption;
    element('second-hint').hidden = !observer;
    const field = element('second-field');
    field.setAttribute('aria-describedby', observer ? 'second-hint identification-status' : 'identification-status');
    show('identification');
    field.focus();
    element('identification-form').addEventListener('submit', async (event) => {
        event.preventDefault();
        const perspective = observer ? belbin.Perspective.Observer : belbin.Perspective.Self;
        const problem = belbin.identificationProblem(perspective, test.code, field.value);
        element('identification-status').textContent = problem;
        if (problem) {
            field.focus();
            return;
        }
        const typed = belbin.fieldLine(field.value);
        const enter = element('identification-enter');
        enter.disabled = true;
        try {
            const answer = await call('begin', observer ? { observer_code: typed } : { surname: typed });
            test.surname = observer ? '' : typed;
            startTest(belbin, test, answer.next_topic);
        } catch (refusal) {
            element('identification-status').textContent = refusal.message;
        } finally {
            enter.disabled = false;
        }
    });
}

// --- the topic page -------------------------------------------------------------------------------------------

function buildRows(rowNumbers) {
    const list = element('rows');
    list.replaceChildren();
    return rowNumbers.map((row) => {
        const item = document.createElement('li');
        item.className = 'row';
        const entry = document.createElement('input');
        entry.type = 'text';
        entry.inputMode = 'decimal';
        entry.autocomplete = 'off';
        entry.className = 'entry';
        entry.id = `entry-${row}`;
        entry.setAttribute('aria-label', `Баллы за утверждение ${row}`);
        entry.setAttribute('aria-describedby', `statement-${row}`);
        const statement = document.createElement('span');
        statement.className = 'statement';
        statement.id = `statement-${row}`;
        const check = document.createElement('button');
        check.type = 'button';
        check.className = 'check';
        item.append(entry, statement, check);
        list.append(item);
        return { item, entry, statement, check };
    });
}

function startTest(belbin, test, firstTopic) {
    const perspective = test.kind === 'observer' ? belbin.Perspective.Observer : belbin.Perspective.Self;
    const page = new belbin.TopicPage(perspective);
    const rowNumbers = Array.from({ length: belbin.statementsPerTopic }, (_, index) => index + 1);
    const rows = buildRows(rowNumbers);
    const instruction = element('instruction-text');
    instruction.replaceChildren(...belbin.instruction(perspective).map((text) => {
        const paragraph = document.createElement('p');
        paragraph.textContent = text;
        return paragraph;
    }));
    const continueButton = element('continue');
    let sending = false;

    function draw() {
        rowNumbers.forEach((row, index) => {
            const { item, entry, check } = rows[index];
            const active = page.isActive(row);
            const text = page.entryText(row);
            if (entry.value !== text) {
                entry.value = text;
            }
            item.classList.toggle('struck', !active);
            entry.disabled = !active;
            // As the station's check image: its name says what pressing it does now.
            check.setAttribute('aria-label', `${active ? 'Убрать' : 'Вернуть'} утверждение ${row}`);
        });
        element('total').textContent = String(page.total());
        element('balance').textContent = String(page.balance());
        continueButton.disabled = sending || !page.continueAllowed();
        element('status').textContent = page.status();
        const focusRow = page.takeFocusRequest();
        if (focusRow) {
            rows[focusRow - 1].entry.focus({ preventScroll: false });
        }
        const selectRow = page.takeSelectRequest();
        if (selectRow && document.activeElement === rows[selectRow - 1].entry) {
            rows[selectRow - 1].entry.select();
        }
    }

    function showTopic(topic) {
        page.startTopic(topic);
        element('topic-heading').textContent = page.heading();
        rowNumbers.forEach((row, index) => {
            rows[index].statement.textContent = page.statement(row);
        });
        // The first topic opens on the instruction, which is to be read before anything is typed.
        if (topic === 1) {
            page.takeFocusRequest();
            page.takeSelectRequest();
        }
        draw();
        if (topic > 1) {
            element('topic').scrollIntoView({ block: 'start' });
        }
    }

    async function continueTopic() {
        if (sending || !page.continueAllowed()) {
            return;
        }
        sending = true;
        draw();
        try {
            const answer = await call('topic', { topic: page.topic(), points: page.points(), struck: page.struckRows() });
            sending = false;
            if (answer.done) {
                finish(belbin, test, answer.totals);
            } else {
                showTopic(answer.next_topic);
            }
        } catch (refusal) {
            sending = false;
            draw();
            element('status').textContent = refusal.message;
        }
    }

    rowNumbers.forEach((row, index) => {
        const { entry, check } = rows[index];
        // Every entry selects its whole text when it receives the focus, so that the next digit replaces it.
        entry.addEventListener('focus', () => { page.focused(row); entry.select(); draw(); });
        entry.addEventListener('click', () => { page.clicked(row); draw(); });
        entry.addEventListener('blur', () => { page.left(row); draw(); });
        entry.addEventListener('input', () => { page.typed(row, entry.value); draw(); });
        entry.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
                continueTopic();
                return;
            }
            if (page.keyPressed(row, event.key, event.ctrlKey, event.altKey)) {
                event.preventDefault();
            }
            draw();
        });
        check.addEventListener('click', () => { page.checkClicked(row); draw(); });
    });
    continueButton.addEventListener('click', continueTopic);

    show('test');
    showTopic(firstTopic);
}

// --- the end --------------------------------------------------------------------------------------------------

function finish(belbin, test, totals) {
    if (test.kind === 'observer') {
        show('thanks');
        element('thanks-title').focus();
        return;
    }
    showResult(belbin, test, totals);
}

// The saved picture has the station's chart size; on the screen the chart takes the width it is given.
const SavedChart = { width: 1002, height: 457 };

function chartMarks(totals, asPercent) {
    const sum = totals.reduce((a, b) => a + b, 0);
    return totals.map((total) => {
        if (!asPercent) {
            return String(total);
        }
        const share = sum === 0 ? 0 : Math.round((total * 10000) / sum) / 100;
        return `${String(share).replace('.', ',')} %`;
    });
}

function fittedFont(context, text, size, room) {
    let pixels = size;
    context.font = `${pixels}px Arial, sans-serif`;
    while (pixels > 9 && context.measureText(text).width > room) {
        pixels -= 1;
        context.font = `${pixels}px Arial, sans-serif`;
    }
}

// Bars in role order, each with its mark above and the role's short name below (slanted where the bars are narrow).
function drawChart(canvas, belbin, title, totals, asPercent, { width, height, scale }) {
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
    const context = canvas.getContext('2d');
    context.setTransform(scale, 0, 0, scale, 0, 0);
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    const slotWidth = (width - 80) / totals.length;
    const slanted = slotWidth < 95;
    const plot = { left: 60, top: 44, right: width - 20, bottom: height - (slanted ? 100 : 62) };
    const top = Math.max(10, Math.ceil(Math.max(...totals) / 10) * 10);
    context.fillStyle = '#0000cc';
    context.textAlign = 'center';
    fittedFont(context, title, 16, width - 20);
    context.fillText(title, width / 2, 24);
    context.strokeStyle = '#a0a0a0';
    context.fillStyle = '#000080';
    context.font = '13px Arial, sans-serif';
    context.textAlign = 'right';
    for (let mark = 0; mark <= top; mark += 10) {
        const y = plot.bottom - ((plot.bottom - plot.top) * mark) / top;
        context.beginPath();
        context.moveTo(plot.left, y);
        context.lineTo(plot.right, y);
        context.stroke();
        context.fillText(String(mark), plot.left - 6, y + 4);
    }
    context.save();
    context.translate(18, (plot.top + plot.bottom) / 2);
    context.rotate(-Math.PI / 2);
    context.textAlign = 'center';
    fittedFont(context, 'Набранные баллы (max=70)', 13, plot.bottom - plot.top);
    context.fillText('Набранные баллы (max=70)', 0, 0);
    context.restore();
    const marks = chartMarks(totals, asPercent);
    const slot = (plot.right - plot.left) / totals.length;
    totals.forEach((total, index) => {
        const middle = plot.left + slot * (index + 0.5);
        const barHeight = ((plot.bottom - plot.top) * total) / top;
        context.fillStyle = '#ff0000';
        context.fillRect(middle - slot * 0.3, plot.bottom - barHeight, slot * 0.6, barHeight);
        context.fillStyle = '#000000';
        context.font = `${slanted ? 11 : 13}px Arial, sans-serif`;
        context.textAlign = 'center';
        context.fillText(marks[index], middle, plot.bottom - barHeight - 5);
        context.font = '13px Arial, sans-serif';
        const label = belbin.roleShortName(index + 1);
        if (slanted) {
            context.save();
            context.translate(middle + 4, plot.bottom + 10);
            context.rotate(-Math.PI / 4);
            context.textAlign = 'right';
            context.fillText(label, 0, 0);
            context.restore();
        } else {
            context.fillText(label, middle, plot.bottom + 18);
        }
    });
    context.fillStyle = '#000080';
    context.textAlign = 'center';
    context.font = '16px Arial, sans-serif';
    context.fillText('Типы ролей в команде', width / 2, height - 14);
}

function showResult(belbin, test, totals) {
    const who = [test.code, test.surname].filter(Boolean).join(', ');
    const title = `Тест Белбина: ${who}, ${new Date().toLocaleDateString('ru-RU')}`;
    element('result-title').textContent = title;
    const canvas = element('chart');
    let asPercent = false;
    const redraw = () => {
        const width = Math.max(280, canvas.parentElement.clientWidth);
        const height = width >= 700 ? (width * SavedChart.height) / SavedChart.width : Math.max(300, width * 0.85);
        drawChart(canvas, belbin, title, totals, asPercent, { width, height, scale: window.devicePixelRatio || 1 });
    };
    window.addEventListener('resize', redraw);
    const toggle = () => {
        asPercent = !asPercent;
        redraw();
    };
    canvas.addEventListener('click', toggle);
    canvas.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            toggle();
        }
    });
    redraw();
    element('totals-body').replaceChildren(...totals.map((total, index) => {
        const line = document.createElement('tr');
        const name = document.createElement('th');
        name.scope = 'row';
        name.textContent = belbin.roleName(index + 1);
        const value = document.createElement('td');
        value.textContent = String(total);
        line.append(name, value);
        return line;
    }));
    element('descriptions').replaceChildren(...totals.map((total, index) => {
        const role = document.createElement('article');
        const heading = document.createElement('h2');
        heading.textContent = belbin.roleName(index + 1);
        role.append(heading, ...belbin.roleDescription(index + 1).map((text) => {
            const paragraph = document.createElement('p');
            paragraph.textContent = text;
            return paragraph;
        }));
        return role;
    }));
    element('save-chart').addEventListener('click', () => {
        const picture = document.createElement('canvas');
        drawChart(picture, belbin, title, totals, asPercent, { ...SavedChart, scale: 1 });
        picture.toBlob((blob) => {
            const link = document.createElement('a');
            link.href = URL.createObjectURL(blob);
            link.download = 'Тест Белбина.png';
            link.click();
            setTimeout(() => URL.revokeObjectURL(link.href), 1000);
        }, 'image/png');
    });
    show('result');
    element('result-title').focus();
}

// --- start ----------------------------------------------------------------------------------------------------

async function main() {
    const token = takeToken();
    let belbin;
    try {
        belbin = await createBelbin();
    } catch {
        notice('Страница не загрузилась полностью: обновите её. Если это повторится, откройте ссылку в другом браузере.');
        return;
    }
    try {
        const test = token ? await call('open', { token }) : await call('state', {});
        session.csrf = test.csrf;
        if (test.state === 'in_progress') {
            startTest(belbin, test, test.next_topic);
        } else {
            showIdentification(belbin, test);
        }
    } catch (refusal) {
        notice(refusal instanceof Refusal ? refusal.message : 'Тест не начался: обновите страницу.');
    }
}

main();
