// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for VELTWeb, for the browser tests only: serves the page and the WebAssembly module from this origin
// under the page's content security policy and keeps the browser session's contract in memory. Invitations come
// from POST /test/invitation {"kind", "code"}; what the sessions wrote reads back from GET /test/sessions. Nothing
// is kept once the process ends.
//
// node test-server.mjs <page folder> <module folder> [port]   (port 0, the default, takes a free one; the first
// line written is the base URL)
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

const [pageFolder, moduleFolder, portText] = process.argv.slice(2);
const { default: createBelbin } = await import(pathToFileURL(path.join(moduleFolder, 'belbin.js')).href);
const belbin = await createBelbin({ wasmBinary: fs.readFileSync(path.join(moduleFolder, 'belbin.wasm')) });

const ContentSecurityPolicy = [
    "default-src 'none'", "script-src 'self' 'wasm-unsafe-eval'", "style-src 'self'", "img-src 'self'",
    "connect-src 'self'", "base-uri 'none'", "form-action 'none'", "frame-ancestors 'none'",
].join('; ');

const files = {
    '/': [pageFolder, 'index.html', 'text/html; charset=utf-8'],
    '/app.js': [pageFolder, 'app.js', 'text/javascript; charset=utf-8'],
    '/style.css': [pageFolder, 'style.css', 'text/css; charset=utf-8'],
    '/belbin.js': [moduleFolder, 'belbin.js', 'text/javascript; charset=utf-8'],
    '/belbin.wasm': [moduleFolder, 'belbin.wasm', 'application/wasm'],
};

const TopicCount = belbin.topicCount;
const invitations = new Map(); // token -> the invitation and what its session wrote
const sessions = new Map(); // cookie value -> token

const randomText = () => crypto.randomBytes(32).toString('base64url');

function send(response, status, body, headers = {}) {
    response.writeHead(status, {
        'Content-Security-Policy': ContentSecurityPolicy,
        'X-Content-Type-Options': 'nosniff',
        'Referrer-Policy': 'no-referrer',
        'Cache-Control': 'no-store',
        ...headers,
    });
    response.end(body);
}

function sendJson(response, status, value, headers = {}) {
    send(response, status, JSON.stringify(value), { 'Content-Type': 'application/json', ...headers });
}

function refuse(response, status, error, message) {
    sendJson(response, status, { error, message });
}

function serveFile(request, response, [folder, name, type]) {
    const body = fs.readFileSync(path.join(folder, name));
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
        send(response, 200, zlib.gzipSync(body, { level: 9 }), { 'Content-Type': type, 'Content-Encoding': 'gzip' });
    } else {
        send(response, 200, body, { 'Content-Type': type });
    }
}

function cookieOf(request) {
    const found = (request.headers.cookie ?? '').split(/;\s*/).find((part) => part.startsWith('velt_session='));
    return found ? found.slice('velt_session='.length) : '';
}

function stateOf(invitation) {
    const answer = { kind: invitation.kind, code: invitation.code, csrf: invitation.csrf };
    if (invitation.begun) {
        return { ...answer, state: 'in_progress', next_topic: invitation.topics.length + 1 };
    }
    return { ...answer, state: 'new' };
}

function open(request, response, body) {
    const invitation = invitations.get(body.token);
    if (!invitation) {
        return refuse(response, 404, 'unknown', 'Ссылка не найдена: проверьте, что она скопирована целиком, или попросите новое приглашение.');
    }
    if (invitation.done) {
        return refuse(response, 410, 'done', 'Этот тест уже пройден');
    }
    if (invitation.session && invitation.session !== cookieOf(request)) {
        return refuse(response, 409, 'used', 'Это приглашение уже открыто в другом браузере: продолжите тест там, или попросите новое приглашение у проводящего тестирование.');
    }
    if (!invitation.session) {
        invitation.session = randomText();
        invitation.csrf = randomText();
        sessions.set(invitation.session, body.token);
    }
    return sendJson(response, 200, stateOf(invitation), {
        'Set-Cookie': `velt_session=${invitation.session}; HttpOnly; SameSite=Strict; Path=/`,
    });
}

function begin(response, invitation, body) {
    const second = invitation.kind === 'self' ? body.surname : body.observer_code;
    const perspective = invitation.kind === 'self' ? belbin.Perspective.Self : belbin.Perspective.Observer;
    const problem = belbin.identificationProblem(perspective, invitation.code, typeof second === 'string' ? second : '');
    if (problem) {
        return refuse(response, 422, 'identification', problem);
    }
    if (!invitation.begun) {
        invitation.begun = true;
        invitation.identification = belbin.fieldLine(second);
    }
    return sendJson(response, 200, { next_topic: invitation.topics.length + 1 });
}

// The station's rules for a topic sent: eight whole numbers 0..10 that add up to ten, a struck statement 0 points.
function keepsTheRules(points, struck) {
    return Array.isArray(points) && Array.isArray(struck) && points.length === 8 && struck.length === 8 &&
        points.every((value, index) => Number.isInteger(value) && value >= 0 && value <= 10 &&
            typeof struck[index] === 'boolean' && !(struck[index] && value > 0)) &&
        points.reduce((sum, value) => sum + value, 0) === belbin.maxPoints;
}

function topic(response, invitation, body) {
    if (!invitation.begun) {
        return refuse(response, 409, 'order', 'Сначала введите свои данные.');
    }
    const written = invitation.topics[body.topic - 1];
    if (written) {
        if (JSON.stringify(written) !== JSON.stringify({ points: body.points, struck: body.struck })) {
            return refuse(response, 409, 'replayed', 'Эта тема уже записана с другими баллами: обновите страницу.');
        }
        return sendJson(response, 200, answerAfter(invitation, body.topic));
    }
    if (body.topic !== invitation.topics.length + 1) {
        return refuse(response, 409, 'order', 'Темы записываются по порядку: обновите страницу.');
    }
    if (!keepsTheRules(body.points, body.struck)) {
        return refuse(response, 422, 'rules', 'Распределите ровно 10 баллов между утверждениями, которые не убраны.');
    }
    invitation.topics.push({ points: body.points, struck: body.struck });
    invitation.done = invitation.topics.length === TopicCount;
    return sendJson(response, 200, answerAfter(invitation, body.topic));
}

function answerAfter(invitation, topicNumber) {
    if (topicNumber < TopicCount) {
        return { next_topic: topicNumber + 1 };
    }
    return invitation.kind === 'self'
        ? { done: true, totals: belbin.roleTotals(invitation.topics.map((written) => written.points)) }
        : { done: true };
}

function api(request, response, verb, body) {
    if (verb === 'open') {
        return open(request, response, body);
    }
    const token = sessions.get(cookieOf(request));
    const invitation = token && invitations.get(token);
    if (!invitation || request.headers['x-csrf-token'] !== invitation.csrf) {
        return refuse(response, 403, 'session', 'Сеанс не найден: откройте ссылку из приглашения ещё раз.');
    }
    if (verb === 'state' && invitation.done) {
        return refuse(response, 410, 'done', 'Этот тест уже пройден');
    }
    switch (verb) {
    case 'state': return sendJson(response, 200, stateOf(invitation));
    case 'begin': return begin(response, invitation, body);
    case 'topic': return topic(response, invitation, body);
    default: return refuse(response, 404, 'verb', 'Нет такого действия.');
    }
}

function testHook(request, response, route, body) {
    if (route === '/test/invitation') {
        const token = randomText();
        invitations.set(token, { kind: body.kind, code: body.code, topics: [], begun: false });
        return sendJson(response, 200, { token });
    }
    if (route === '/test/sessions') {
        return sendJson(response, 200, [...invitations.values()].map(
            ({ kind, code, identification, topics, done }) => ({ kind, code, identification, topics, done })));
    }
    return refuse(response, 404, 'test', 'Нет такого действия.');
}

function readBody(request) {
    return new Promise((resolve) => {
        const chunks = [];
        let size = 0;
        request.on('data', (chunk) => {
            size += chunk.length;
            chunks.push(chunk);
        });
        request.on('end', () => resolve(size > 2048 ? null : Buffer.concat(chunks).toString('utf8')));
    });
}

const server = http.createServer(async (request, response) => {
    const route = new URL(request.url, 'http://localhost').pathname;
    if (request.method === 'GET' && files[route]) {
        return serveFile(request, response, files[route]);
    }
    if (request.method === 'GET' && route === '/test/sessions') {
        return testHook(request, response, route, {});
    }
    if (request.method !== 'POST') {
        return refuse(response, 404, 'not_found', 'Страница не найдена.');
    }
    const text = await readBody(request);
    if (text === null) {
        return refuse(response, 413, 'too_large', 'Запрос слишком велик.');
    }
    let body;
    try {
        body = text ? JSON.parse(text) : {};
    } catch {
        return refuse(response, 400, 'json', 'Запрос не прочитан: обновите страницу.');
    }
    if (route.startsWith('/api/')) {
        return api(request, response, route.slice('/api/'.length), body);
    }
    return testHook(request, response, route, body);
});

server.listen(Number(portText ?? 0), '127.0.0.1', () => {
    console.log(`http://127.0.0.1:${server.address().port}`);
});
