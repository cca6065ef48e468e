// tests/web/firefox.js: Firefox for the page's tests (tests/web/browser.py),
// driven by puppeteer-core over WebDriver BiDi. It reads one command a line
// on its standard input, as JSON, and answers each with one line of JSON:
// {"value": ...} or {"error": "..."}.
//
//   node tests/web/firefox.js PROFILE LANGUAGE
'use strict';
const readline = require('readline');
const puppeteer = require('puppeteer-core');

const [profile, language] = process.argv.slice(2);
let browser = null;
let page = null;
const requests = [];

async function launch() {
  browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.MIRTALON_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    args: ['--width=1280', '--height=900'],
    extraPrefsFirefox: {
      'intl.accept_languages': language,
      'intl.locale.requested': language,
      // No requests of the browser's own.
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
    },
  });
  page = (await browser.pages())[0] || await browser.newPage();
  page.on('request', (request) => requests.push(request.url()));
}

// The commands; each returns what the answer's value is.
const commands = {
  async open({address}) {
    await page.goto(address, {waitUntil: 'load'});
    return null;
  },
  // Runs BODY as the body of a function given ARGS (JSON values only). A
  // text evaluated by the driver: the page's policy forbids making code
  // from text in the page.
  async js({body, args}) {
    return page.evaluate(
        '(function () {' + body + '\n}).apply(null, ' + JSON.stringify(args) + ')');
  },
  async files({selector, paths}) {
    const input = await page.$(selector);
    await input.uploadFile(...paths);
    return null;
  },
  async press({key}) {
    await page.keyboard.press(key);
    return null;
  },
  async requests() {
    return requests.splice(0);
  },
  async pid() {
    return browser.process().pid;
  },
  async close() {
    await browser.close();
    return null;
  },
};

async function main() {
  try {
    await launch();
    console.log(JSON.stringify({value: 'ready'}));
  } catch (e) {
    console.log(JSON.stringify({error: 'Firefox did not start: ' + e.message}));
    process.exit(1);
  }
  const lines = readline.createInterface({input: process.stdin});
  for await (const line of lines) {
    const command = JSON.parse(line);
    let answer;
    try {
      const value = await commands[command.name](command);
      answer = {value: value === undefined ? null : value};
    } catch (e) {
      answer = {error: String(e && e.stack || e)};
    }
    console.log(JSON.stringify(answer));
    if (command.name === 'close') break;
  }
  process.exit(0);
}

main();
